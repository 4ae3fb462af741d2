/*
 * Describes the UI components as tables that tie JSON field names to members, getters and setters,
 * and registers each table under its type name. Templates build the fields that a family of
 * components shares, and each registration adds its own fields to them. The order within a table
 * matters where one setter depends on an earlier field, as with a slider's bounds and value.
 * References to other objects are given as paths, and assets are resolved through the component
 * context. RegisterUIComponentTypes is the single entry point and runs the five family functions.
 */
#include "engine/ui/UIComponentTypes.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FieldJson.h"
#include "engine/ui/GraphicFields.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextFields.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

namespace {

using nlohmann::json;
using namespace fieldjson;

// ---- Families: the fields a base class gives every component derived from it ----------------

// Graphic: colour, raycast target, material (GraphicFields.h).
template <class C>
FieldTable<C> GraphicFields() {
    // Image and RawImage extend this table below; Text takes its whole table from TextFieldTable
    // instead.
    return GraphicFieldTable<C>();
}

// The accessors are those of Selectable, so C must derive from it. The target graphic is handed
// over as a path here, not as a pointer to a graphic.
template <class C>
FieldTable<C> SelectableFields() {
    return FieldTable<C>()
        .Enabled()
        .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Path("targetGraphic", &Selectable::SetTargetGraphicPath, &Selectable::TargetGraphicJson);
}

// "padding": [left, right, top, bottom].
template <class C>
FieldTable<C> LayoutGroupFields() {
    return FieldTable<C>()
        .Enabled()
        .Custom(
            [](C& g, const json& f, const ComponentContext&) {
                // A padding that is absent, not an array or not exactly four entries long leaves
                // the component's padding as it was.
                auto* v = Get(f, "padding");
                if (!v || !v->is_array() || v->size() != 4) return;
                // The sides are gathered here first, so that one bad entry changes nothing: with
                // [4, 4, "x", 8] the third entry is refused and the padding keeps all four old
                // values instead of taking the first two.
                int side[4];
                for (std::size_t i = 0; i < 4; ++i) {
                    auto n = jsonchecks::Integer<int>((*v)[i]);
                    if (!n) return;
                    side[i] = *n;
                }
                // The braces fill the padding by position, so the order of its members must stay
                // left, right, top, bottom, the same order the writer below uses.
                g.padding = {side[0], side[1], side[2], side[3]};
            },
            [](const C& g, json& j) {
                j["padding"] = {g.padding.left, g.padding.right, g.padding.top, g.padding.bottom};
            })
        .Member("childAlignment", &LayoutGroup::childAlignment);
}

// Stacks on the layout group fields, so padding and childAlignment come first. Only groups derived
// from HorizontalOrVerticalLayoutGroup fit; the grid has a spacing of its own and starts from
// LayoutGroupFields.
template <class C>
FieldTable<C> HorizontalOrVerticalFields() {
    using G = HorizontalOrVerticalLayoutGroup;
    return LayoutGroupFields<C>()
        .Member("spacing", &G::spacing)
        .Member("childForceExpandWidth", &G::childForceExpandWidth)
        .Member("childForceExpandHeight", &G::childForceExpandHeight)
        .Member("childControlWidth", &G::childControlWidth)
        .Member("childControlHeight", &G::childControlHeight)
        .Member("reverseArrangement", &G::reverseArrangement);
}

// Colour and distance go through their setters, while useGraphicAlpha is assigned directly. Code
// that must run when useGraphicAlpha is loaded would need a Property entry here.
template <class C>
FieldTable<C> ShadowFields() {
    return FieldTable<C>()
        .Enabled()
        .Property("effectColor", &Shadow::effectColor, &Shadow::SetEffectColor)
        .Property("effectDistance", &Shadow::effectDistance, &Shadow::SetEffectDistance)
        .Member("useGraphicAlpha", &Shadow::useGraphicAlpha);
}

// ---- Registrations, one per family of components --------------------------------------------

void RegisterCanvasTypes() {
    // The anchors are set together, as one change of the rectangle.
    FieldTable<RectTransform>()
        .Custom(
            [](RectTransform& rt, const json& f, const ComponentContext&) {
                // Starts from the current anchors, so a file that gives only anchorMax keeps the
                // present anchorMin.
                Vector2 min = rt.anchorMin(), max = rt.anchorMax();
                Read(f, "anchorMin", min);
                Read(f, "anchorMax", max);
                rt.SetAnchors(min, max);
            },
            [](const RectTransform& rt, json& j) {
                // Both anchors are written out even if only one was read, so a saved rectangle
                // does not depend on the anchors it is loaded over.
                j["anchorMin"] = Write(rt.anchorMin());
                j["anchorMax"] = Write(rt.anchorMax());
            })
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .Register("RectTransform", [](GameObject& go) { return RectTransform::Of(&go); });

    FieldTable<Canvas>()
        .Enabled()
        .Member("renderMode", &Canvas::renderMode)
        .Member("planeDistance", &Canvas::planeDistance)
        .Member("sortingOrder", &Canvas::sortingOrder)
        .Member("overrideSorting", &Canvas::overrideSorting)
        .Member("sortingLayerName", &Canvas::sortingLayerName)
        .Member("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
        .Member("pixelPerfect", &Canvas::pixelPerfect)
        // Read only, and 1 when absent: the scaler drives it at run time.
        .Custom([](Canvas& c, const json& f, const ComponentContext&) {
            // The setter runs whether or not the field is there, so loading over a canvas that was
            // scaled to 2 brings it back to 1 when the file names no scale. With no writer given,
            // the run-time scale does not get into saved data.
            float scale = 1;
            Read(f, "scaleFactor", scale);
            c.SetScaleFactor(scale);
        })
        .Path("worldCamera", &Canvas::SetWorldCameraPath, &Canvas::WorldCameraJson)
        .Register("Canvas");

    // The scaleFactor here is the scaler's own setting and is both read and written, unlike the
    // field of the same name on Canvas, which is only read.
    FieldTable<CanvasScaler>()
        .Enabled()
        .Member("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Member("scaleFactor", &CanvasScaler::scaleFactor)
        .Member("referenceResolution", &CanvasScaler::referenceResolution)
        .Member("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Member("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Member("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
        .Register("CanvasScaler");

    // Only alpha goes through a setter; the three flags are stored as they are, so whatever uses
    // them has to read them from the group.
    FieldTable<CanvasGroup>()
        .Enabled()
        .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
        .Member("interactable", &CanvasGroup::interactable)
        .Member("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Member("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
        .Register("CanvasGroup");

    FieldTable<GraphicRaycaster>()
        .Enabled()
        .Member("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics)
        .Register("GraphicRaycaster");
}

void RegisterGraphicTypes() {
    // The sprite is an asset reference rather than a path to an object. The fill amount goes
    // through its setter, whereas the other fill fields are plain assignments made around it.
    GraphicFields<Image>()
        .AssetRef<Sprite>("sprite", &Image::sprite, &Image::SetSprite)
        .Member("type", &Image::type)
        .Member("preserveAspect", &Image::preserveAspect)
        .Member("fillCenter", &Image::fillCenter)
        .Member("fillMethod", &Image::fillMethod)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Member("fillClockwise", &Image::fillClockwise)
        .Member("fillOrigin", &Image::fillOrigin)
        .Member("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold)
        .Register("Image");

    // "texture": a texture or a render texture.
    GraphicFields<RawImage>()
        .Custom(
            [](RawImage& r, const json& f, const ComponentContext& ctx) {
                // An absent field and an empty one differ: without "texture" the image keeps what
                // it shows, while a value that resolves to neither kind of texture clears it.
                auto* t = Get(f, "texture");
                if (!t) return;
                auto asset = ctx.Resolve(*t);
                // Casting an empty pointer gives an empty pointer, so an asset that did not
                // resolve falls through both tests to ClearTexture.
                if (auto tex = std::dynamic_pointer_cast<Texture>(asset))
                    r.SetTexture(tex);
                else if (auto rt = std::dynamic_pointer_cast<RenderTexture>(asset))
                    r.SetTexture(rt);
                else
                    r.ClearTexture();
            },
            [](const RawImage& r, json& j) { j["texture"] = ComponentContext::RefOf(r.texture()); })
        .Property("uvRect", &RawImage::uvRect, &RawImage::SetUvRect)
        .Register("RawImage");

    TextFieldTable<Text>().Register("Text");
    // Its state is made by its graphic; a template carries it empty.
    FieldTable<CanvasRenderer>().Register("CanvasRenderer");

    // Outline takes the same fields as Shadow under its own type name, so a field added to
    // ShadowFields shows up in both.
    ShadowFields<Shadow>().Register("Shadow");
    ShadowFields<Outline>().Register("Outline");

    // Both masks can be switched on and off by field; only Mask has a further setting.
    FieldTable<Mask>().Enabled().Member("showMaskGraphic", &Mask::showMaskGraphic).Register("Mask");
    FieldTable<RectMask2D>().Enabled().Register("RectMask2D");
}

void RegisterSelectableTypes() {
    // A button adds no field to the shared ones. Its click handlers are not part of the table, so
    // they have to be attached in code.
    SelectableFields<Button>().Register("Button");

    // The state is set without notifying, so loading does not raise onValueChanged. It also comes
    // before the group: with the group known first, reading false into an active toggle could make
    // Set turn it back on when no other toggle of the group is on. SetGroupPath only stores the
    // path; the toggle registers with the group in OnEnable.
    SelectableFields<Toggle>()
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify)
        .Path("group", &Toggle::SetGroupPath, &Toggle::GroupJson)
        .Path("graphic", &Toggle::SetGraphicPath, &Toggle::GraphicJson)
        .Register("Toggle");

    // The members are not listed here, since toggles name their group and register themselves.
    // Only the rule about switching off is saved.
    FieldTable<ToggleGroup>().Enabled().Member("allowSwitchOff", &ToggleGroup::allowSwitchOff).Register("ToggleGroup");

    // The value last, clamped by the bounds set before it.
    SelectableFields<Slider>()
        .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
        .Property("direction", &Slider::direction, &Slider::SetDirection)
        .Path("fillRect", &Slider::SetFillRectPath, &Slider::FillJson)
        .Path("handleRect", &Slider::SetHandleRectPath, &Slider::HandleJson)
        .Property("value", &Slider::value, &Slider::SetValueWithoutNotify)
        .Register("Slider");

    // The value comes last, so it is set with the size and the number of steps already in place,
    // and without notifying. Keep new fields that affect the value above it.
    SelectableFields<Scrollbar>()
        .Path("handleRect", &Scrollbar::SetHandleRectPath, &Scrollbar::HandleJson)
        .Property("direction", &Scrollbar::direction, &Scrollbar::SetDirection)
        .Property("size", &Scrollbar::size, &Scrollbar::SetSize)
        .CountProperty("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::SetNumberOfSteps)
        .Property("value", &Scrollbar::value, &Scrollbar::SetValueWithoutNotify)
        .Register("Scrollbar");

    // The text last, cut to the character limit set before it.
    SelectableFields<InputField>()
        .Member("contentType", &InputField::contentType)
        .Member("lineType", &InputField::lineType)
        .Member("readOnly", &InputField::readOnly)
        .CountProperty("characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit)
        .Path("textComponent", &InputField::SetTextComponentPath, &InputField::TextComponentJson)
        .Path("placeholder", &InputField::SetPlaceholderPath, &InputField::PlaceholderJson)
        .Property("text", &InputField::text, &InputField::SetTextWithoutNotify)
        .Register("InputField");

    // The content, viewport and scrollbars are references by path, and the rest are plain settings
    // assigned without a setter. The scroll position is not among the fields.
    FieldTable<ScrollRect>()
        .Enabled()
        .Path("content", &ScrollRect::SetContentPath, &ScrollRect::ContentJson)
        .Path("viewport", &ScrollRect::SetViewportPath, &ScrollRect::ViewportJson)
        .Path("horizontalScrollbar", &ScrollRect::SetHorizontalScrollbarPath, &ScrollRect::HorizontalScrollbarJson)
        .Path("verticalScrollbar", &ScrollRect::SetVerticalScrollbarPath, &ScrollRect::VerticalScrollbarJson)
        .Member("horizontal", &ScrollRect::horizontal)
        .Member("vertical", &ScrollRect::vertical)
        .Member("movementType", &ScrollRect::movementType)
        .Member("elasticity", &ScrollRect::elasticity)
        .Member("inertia", &ScrollRect::inertia)
        .Member("decelerationRate", &ScrollRect::decelerationRate)
        .Member("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Register("ScrollRect");
}

void RegisterLayoutTypes() {
    // The two groups share one table and differ only in the type and the name they are registered
    // under, so their saved fields are interchangeable.
    HorizontalOrVerticalFields<HorizontalLayoutGroup>().Register("HorizontalLayoutGroup");
    HorizontalOrVerticalFields<VerticalLayoutGroup>().Register("VerticalLayoutGroup");

    // Begins with the fields of the general layout group, so the child control and expand settings
    // of the row and column groups are not read for a grid.
    LayoutGroupFields<GridLayoutGroup>()
        .Member("startCorner", &GridLayoutGroup::startCorner)
        .Member("startAxis", &GridLayoutGroup::startAxis)
        .Member("cellSize", &GridLayoutGroup::cellSize)
        .Member("spacing", &GridLayoutGroup::spacing)
        .Member("constraint", &GridLayoutGroup::constraint)
        .CountMember("constraintCount", &GridLayoutGroup::constraintCount)
        .Register("GridLayoutGroup");

    FieldTable<ContentSizeFitter>()
        .Enabled()
        .Member("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Member("verticalFit", &ContentSizeFitter::verticalFit)
        .Register("ContentSizeFitter");

    // The JSON names differ from the members behind them, such as minWidth for minWidthValue and
    // layoutPriority for priority. The members can be renamed freely, but changing a string breaks
    // the files already saved with it.
    FieldTable<LayoutElement>()
        .Enabled()
        .Member("ignoreLayout", &LayoutElement::ignoreLayout)
        .Member("minWidth", &LayoutElement::minWidthValue)
        .Member("minHeight", &LayoutElement::minHeightValue)
        .Member("preferredWidth", &LayoutElement::preferredWidthValue)
        .Member("preferredHeight", &LayoutElement::preferredHeightValue)
        .Member("flexibleWidth", &LayoutElement::flexibleWidthValue)
        .Member("flexibleHeight", &LayoutElement::flexibleHeightValue)
        .Member("layoutPriority", &LayoutElement::priority)
        .Register("LayoutElement");
}

// Only the event system's settings are loaded; run-time state such as the current selection is not
// a field of this table.
void RegisterEventTypes() {
    FieldTable<EventSystem>()
        .Enabled()
        .Member("sendNavigationEvents", &EventSystem::sendNavigationEvents)
        .CountMember("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Register("EventSystem");
}

}  // namespace

// The component types have no entry under their names until this has run, so call it before
// loading anything that contains them. The five calls pass nothing to one another. A new UI
// component needs a table in one of them, or in a new function called from here.
void RegisterUIComponentTypes() {
    RegisterCanvasTypes();
    RegisterGraphicTypes();
    RegisterSelectableTypes();
    RegisterLayoutTypes();
    RegisterEventTypes();
}

}  // namespace engine
