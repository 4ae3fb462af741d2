#include "engine/ui/UIComponentTypes.h"

#include <typeindex>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FieldJson.h"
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
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

namespace {

using nlohmann::json;
using namespace fieldjson;

json BehaviourFields(const Behaviour& b) { return {{"enabled", b.IsEnabled()}}; }

// Graphic: colour, raycast target, material.
void ReadGraphic(Graphic& g, const json& f, const ComponentContext& ctx) {
    ReadEnabled(g, f);
    Color c = g.color();
    Read(f, "color", c);
    g.SetColor(c);
    Read(f, "raycastTarget", g.raycastTarget);
    if (auto* m = Get(f, "material")) g.SetMaterial(ctx.Resolve<Material>(*m));
}

json WriteGraphic(const Graphic& g) {
    json j = BehaviourFields(g);
    j["color"] = Write(g.color());
    j["raycastTarget"] = g.raycastTarget;
    j["material"] = g.hasCustomMaterial() ? ComponentContext::RefOf(g.material()) : json(nullptr);
    return j;
}

void ReadSelectable(Selectable& s, const json& f) {
    ReadEnabled(s, f);
    bool on = s.interactable();
    Read(f, "interactable", on);
    s.SetInteractable(on);
}

json WriteSelectable(const Selectable& s) {
    json j = BehaviourFields(s);
    j["interactable"] = s.interactable();
    return j;
}

void ReadPadding(RectOffset& p, const json& f) {
    if (auto* v = Get(f, "padding"); v && v->is_array() && v->size() == 4) {
        int side[4];
        for (std::size_t i = 0; i < 4; ++i) {
            auto n = jsonchecks::Integer<int>((*v)[i]);
            if (!n) return;
            side[i] = *n;
        }
        p = {side[0], side[1], side[2], side[3]};
    }
}

void ReadLayoutGroup(LayoutGroup& g, const json& f) {
    ReadEnabled(g, f);
    ReadPadding(g.padding, f);
    Read(f, "childAlignment", g.childAlignment);
}

json WriteLayoutGroup(const LayoutGroup& g) {
    json j = BehaviourFields(g);
    j["padding"] = {g.padding.left, g.padding.right, g.padding.top, g.padding.bottom};
    j["childAlignment"] = Write(g.childAlignment);
    return j;
}

void ReadHV(HorizontalOrVerticalLayoutGroup& g, const json& f) {
    ReadLayoutGroup(g, f);
    Read(f, "spacing", g.spacing);
    Read(f, "childForceExpandWidth", g.childForceExpandWidth);
    Read(f, "childForceExpandHeight", g.childForceExpandHeight);
    Read(f, "childControlWidth", g.childControlWidth);
    Read(f, "childControlHeight", g.childControlHeight);
    Read(f, "reverseArrangement", g.reverseArrangement);
}

json WriteHV(const HorizontalOrVerticalLayoutGroup& g) {
    json j = WriteLayoutGroup(g);
    j["spacing"] = g.spacing;
    j["childForceExpandWidth"] = g.childForceExpandWidth;
    j["childForceExpandHeight"] = g.childForceExpandHeight;
    j["childControlWidth"] = g.childControlWidth;
    j["childControlHeight"] = g.childControlHeight;
    j["reverseArrangement"] = g.reverseArrangement;
    return j;
}

template <class T>
void ReadPath(const json& f, std::string_view name, T&& setPath) {
    if (auto* v = Get(f, name); v && v->is_string()) setPath(v->get<std::string>());
}

void RegisterRectTransform() {
    ComponentRegistry::Reader reader = [](GameObject& go, const json& f, const ComponentContext&) -> Component* {
        RectTransform* rt = RectTransform::Of(&go);
        if (!rt) return nullptr;
        Vector2 amin = rt->anchorMin(), amax = rt->anchorMax(), pivot = rt->pivot(), size = rt->sizeDelta();
        Vector2 pos = rt->anchoredPosition();
        Read(f, "anchorMin", amin);
        Read(f, "anchorMax", amax);
        Read(f, "pivot", pivot);
        Read(f, "sizeDelta", size);
        Read(f, "anchoredPosition", pos);
        rt->SetAnchors(amin, amax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    };
    ComponentRegistry::Writer writer = [](const Component& c) -> json {
        const auto& rt = static_cast<const RectTransform&>(c);
        return {{"anchorMin", Write(rt.anchorMin())},
                {"anchorMax", Write(rt.anchorMax())},
                {"pivot", Write(rt.pivot())},
                {"sizeDelta", Write(rt.sizeDelta())},
                {"anchoredPosition", Write(rt.anchoredPosition())}};
    };
    ComponentRegistry::Register("RectTransform", std::type_index(typeid(RectTransform)), reader, writer);
}

}  // namespace

void RegisterUIComponentTypes() {
    RegisterRectTransform();

    ComponentRegistry::Register<Canvas>(
        "Canvas",
        [](Canvas& c, const json& f, const ComponentContext&) {
            ReadEnabled(c, f);
            Read(f, "renderMode", c.renderMode);
            Read(f, "planeDistance", c.planeDistance);
            Read(f, "sortingOrder", c.sortingOrder);
            Read(f, "overrideSorting", c.overrideSorting);
            Read(f, "sortingLayerName", c.sortingLayerName);
            Read(f, "referencePixelsPerUnit", c.referencePixelsPerUnit);
            Read(f, "pixelPerfect", c.pixelPerfect);
            float scale = 1;
            Read(f, "scaleFactor", scale);
            c.SetScaleFactor(scale);
            ReadPath(f, "worldCamera", [&](std::string p) { c.SetWorldCameraPath(std::move(p)); });
        },
        [](const Canvas& c) {
            json j = BehaviourFields(c);
            j["renderMode"] = Write(c.renderMode);
            j["planeDistance"] = c.planeDistance;
            j["sortingOrder"] = c.sortingOrder;
            j["overrideSorting"] = c.overrideSorting;
            j["sortingLayerName"] = c.sortingLayerName;
            j["referencePixelsPerUnit"] = c.referencePixelsPerUnit;
            j["pixelPerfect"] = c.pixelPerfect;
            j["worldCamera"] = c.WorldCameraJson();
            return j;
        });

    ComponentRegistry::Register<CanvasScaler>(
        "CanvasScaler",
        [](CanvasScaler& s, const json& f, const ComponentContext&) {
            ReadEnabled(s, f);
            Read(f, "uiScaleMode", s.uiScaleMode);
            Read(f, "scaleFactor", s.scaleFactor);
            Read(f, "referenceResolution", s.referenceResolution);
            Read(f, "screenMatchMode", s.screenMatchMode);
            Read(f, "matchWidthOrHeight", s.matchWidthOrHeight);
            Read(f, "referencePixelsPerUnit", s.referencePixelsPerUnit);
        },
        [](const CanvasScaler& s) {
            json j = BehaviourFields(s);
            j["uiScaleMode"] = Write(s.uiScaleMode);
            j["scaleFactor"] = s.scaleFactor;
            j["referenceResolution"] = Write(s.referenceResolution);
            j["screenMatchMode"] = Write(s.screenMatchMode);
            j["matchWidthOrHeight"] = s.matchWidthOrHeight;
            j["referencePixelsPerUnit"] = s.referencePixelsPerUnit;
            return j;
        });

    ComponentRegistry::Register<CanvasGroup>(
        "CanvasGroup",
        [](CanvasGroup& g, const json& f, const ComponentContext&) {
            ReadEnabled(g, f);
            float a = g.alpha();
            Read(f, "alpha", a);
            g.SetAlpha(a);
            Read(f, "interactable", g.interactable);
            Read(f, "blocksRaycasts", g.blocksRaycasts);
            Read(f, "ignoreParentGroups", g.ignoreParentGroups);
        },
        [](const CanvasGroup& g) {
            json j = BehaviourFields(g);
            j["alpha"] = g.alpha();
            j["interactable"] = g.interactable;
            j["blocksRaycasts"] = g.blocksRaycasts;
            j["ignoreParentGroups"] = g.ignoreParentGroups;
            return j;
        });

    ComponentRegistry::Register<GraphicRaycaster>(
        "GraphicRaycaster",
        [](GraphicRaycaster& r, const json& f, const ComponentContext&) {
            ReadEnabled(r, f);
            Read(f, "ignoreReversedGraphics", r.ignoreReversedGraphics);
        },
        [](const GraphicRaycaster& r) {
            json j = BehaviourFields(r);
            j["ignoreReversedGraphics"] = r.ignoreReversedGraphics;
            return j;
        });

    ComponentRegistry::Register<Image>(
        "Image",
        [](Image& i, const json& f, const ComponentContext& ctx) {
            ReadGraphic(i, f, ctx);
            if (auto* s = Get(f, "sprite")) i.SetSprite(ctx.Resolve<Sprite>(*s));
            Read(f, "type", i.type);
            Read(f, "preserveAspect", i.preserveAspect);
            Read(f, "fillCenter", i.fillCenter);
            Read(f, "fillMethod", i.fillMethod);
            float amount = i.fillAmount();
            Read(f, "fillAmount", amount);
            i.SetFillAmount(amount);
            Read(f, "fillClockwise", i.fillClockwise);
            Read(f, "fillOrigin", i.fillOrigin);
            Read(f, "alphaHitTestMinimumThreshold", i.alphaHitTestMinimumThreshold);
        },
        [](const Image& i) {
            json j = WriteGraphic(i);
            j["sprite"] = ComponentContext::RefOf(i.sprite());
            j["type"] = Write(i.type);
            j["preserveAspect"] = i.preserveAspect;
            j["fillCenter"] = i.fillCenter;
            j["fillMethod"] = Write(i.fillMethod);
            j["fillAmount"] = i.fillAmount();
            j["fillClockwise"] = i.fillClockwise;
            j["fillOrigin"] = i.fillOrigin;
            j["alphaHitTestMinimumThreshold"] = i.alphaHitTestMinimumThreshold;
            return j;
        });

    ComponentRegistry::Register<RawImage>(
        "RawImage",
        [](RawImage& r, const json& f, const ComponentContext& ctx) {
            ReadGraphic(r, f, ctx);
            if (auto* t = Get(f, "texture")) {
                auto asset = ctx.Resolve(*t);
                if (auto tex = std::dynamic_pointer_cast<Texture>(asset))
                    r.SetTexture(tex);
                else if (auto rt = std::dynamic_pointer_cast<RenderTexture>(asset))
                    r.SetTexture(rt);
                else
                    r.ClearTexture();
            }
            Rect uv = r.uvRect();
            Read(f, "uvRect", uv);
            r.SetUvRect(uv);
        },
        [](const RawImage& r) {
            json j = WriteGraphic(r);
            j["texture"] = ComponentContext::RefOf(r.texture());
            j["uvRect"] = Write(r.uvRect());
            return j;
        });

    ComponentRegistry::Register<Text>(
        "Text",
        [](Text& t, const json& f, const ComponentContext& ctx) {
            ReadGraphic(t, f, ctx);
            std::string s = t.text();
            Read(f, "text", s);
            t.SetText(std::move(s));
            if (auto* font = Get(f, "font")) t.font = ctx.Resolve<Font>(*font);
            int size = t.fontSize();
            ReadCount(f, "fontSize", size);
            t.SetFontSize(size);
            Read(f, "fontStyle", t.fontStyle);
            Read(f, "lineSpacing", t.lineSpacing);
            Read(f, "supportRichText", t.supportRichText);
            TextAnchor a = t.alignment();
            Read(f, "alignment", a);
            t.SetAlignment(a);
            Read(f, "alignByGeometry", t.alignByGeometry);
            Read(f, "horizontalOverflow", t.horizontalOverflow);
            Read(f, "verticalOverflow", t.verticalOverflow);
            Read(f, "resizeTextForBestFit", t.resizeTextForBestFit);
            ReadCount(f, "resizeTextMinSize", t.resizeTextMinSize);
            ReadCount(f, "resizeTextMaxSize", t.resizeTextMaxSize);
        },
        [](const Text& t) {
            json j = WriteGraphic(t);
            j["text"] = t.text();
            j["font"] = ComponentContext::RefOf(t.font);
            j["fontSize"] = t.fontSize();
            j["fontStyle"] = Write(t.fontStyle);
            j["lineSpacing"] = t.lineSpacing;
            j["supportRichText"] = t.supportRichText;
            j["alignment"] = Write(t.alignment());
            j["alignByGeometry"] = t.alignByGeometry;
            j["horizontalOverflow"] = Write(t.horizontalOverflow);
            j["verticalOverflow"] = Write(t.verticalOverflow);
            j["resizeTextForBestFit"] = t.resizeTextForBestFit;
            j["resizeTextMinSize"] = t.resizeTextMinSize;
            j["resizeTextMaxSize"] = t.resizeTextMaxSize;
            return j;
        });

    auto readShadow = [](Shadow& s, const json& f) {
        ReadEnabled(s, f);
        Color c = s.effectColor();
        Read(f, "effectColor", c);
        s.SetEffectColor(c);
        Vector2 d = s.effectDistance();
        Read(f, "effectDistance", d);
        s.SetEffectDistance(d);
        Read(f, "useGraphicAlpha", s.useGraphicAlpha);
    };
    auto writeShadow = [](const Shadow& s) {
        json j = BehaviourFields(s);
        j["effectColor"] = Write(s.effectColor());
        j["effectDistance"] = Write(s.effectDistance());
        j["useGraphicAlpha"] = s.useGraphicAlpha;
        return j;
    };
    ComponentRegistry::Register<Shadow>(
        "Shadow", [readShadow](Shadow& s, const json& f, const ComponentContext&) { readShadow(s, f); },
        [writeShadow](const Shadow& s) { return writeShadow(s); });
    ComponentRegistry::Register<Outline>(
        "Outline", [readShadow](Outline& s, const json& f, const ComponentContext&) { readShadow(s, f); },
        [writeShadow](const Outline& s) { return writeShadow(s); });

    ComponentRegistry::Register<Mask>(
        "Mask",
        [](Mask& m, const json& f, const ComponentContext&) {
            ReadEnabled(m, f);
            Read(f, "showMaskGraphic", m.showMaskGraphic);
        },
        [](const Mask& m) {
            json j = BehaviourFields(m);
            j["showMaskGraphic"] = m.showMaskGraphic;
            return j;
        });

    ComponentRegistry::Register<RectMask2D>(
        "RectMask2D", [](RectMask2D& m, const json& f, const ComponentContext&) { ReadEnabled(m, f); },
        [](const RectMask2D& m) { return BehaviourFields(m); });

    ComponentRegistry::Register<Button>(
        "Button", [](Button& b, const json& f, const ComponentContext&) { ReadSelectable(b, f); },
        [](const Button& b) { return WriteSelectable(b); });

    ComponentRegistry::Register<Toggle>(
        "Toggle",
        [](Toggle& t, const json& f, const ComponentContext&) {
            ReadSelectable(t, f);
            bool on = t.isOn();
            Read(f, "isOn", on);
            t.SetIsOnWithoutNotify(on);
            ReadPath(f, "group", [&](std::string p) { t.SetGroupPath(std::move(p)); });
            ReadPath(f, "graphic", [&](std::string p) { t.SetGraphicPath(std::move(p)); });
        },
        [](const Toggle& t) {
            json j = WriteSelectable(t);
            j["isOn"] = t.isOn();
            j["group"] = t.GroupJson();
            j["graphic"] = t.GraphicJson();
            return j;
        });

    ComponentRegistry::Register<ToggleGroup>(
        "ToggleGroup",
        [](ToggleGroup& g, const json& f, const ComponentContext&) {
            ReadEnabled(g, f);
            Read(f, "allowSwitchOff", g.allowSwitchOff);
        },
        [](const ToggleGroup& g) {
            json j = BehaviourFields(g);
            j["allowSwitchOff"] = g.allowSwitchOff;
            return j;
        });

    ComponentRegistry::Register<Slider>(
        "Slider",
        [](Slider& s, const json& f, const ComponentContext&) {
            ReadSelectable(s, f);
            float min = s.minValue(), max = s.maxValue(), value = s.value();
            bool whole = s.wholeNumbers();
            Slider::Direction d = s.direction();
            Read(f, "minValue", min);
            Read(f, "maxValue", max);
            Read(f, "wholeNumbers", whole);
            Read(f, "value", value);
            Read(f, "direction", d);
            s.SetMinValue(min);
            s.SetMaxValue(max);
            s.SetWholeNumbers(whole);
            s.SetDirection(d);
            ReadPath(f, "fillRect", [&](std::string p) { s.SetFillRectPath(std::move(p)); });
            ReadPath(f, "handleRect", [&](std::string p) { s.SetHandleRectPath(std::move(p)); });
            s.SetValueWithoutNotify(value);
        },
        [](const Slider& s) {
            json j = WriteSelectable(s);
            j["minValue"] = s.minValue();
            j["maxValue"] = s.maxValue();
            j["wholeNumbers"] = s.wholeNumbers();
            j["value"] = s.value();
            j["direction"] = Write(s.direction());
            j["fillRect"] = s.FillJson();
            j["handleRect"] = s.HandleJson();
            return j;
        });

    ComponentRegistry::Register<Scrollbar>(
        "Scrollbar",
        [](Scrollbar& s, const json& f, const ComponentContext&) {
            ReadSelectable(s, f);
            float value = s.value(), size = s.size();
            int steps = s.numberOfSteps();
            Scrollbar::Direction d = s.direction();
            Read(f, "value", value);
            Read(f, "size", size);
            ReadCount(f, "numberOfSteps", steps);
            Read(f, "direction", d);
            ReadPath(f, "handleRect", [&](std::string p) { s.SetHandleRectPath(std::move(p)); });
            s.SetDirection(d);
            s.SetSize(size);
            s.SetNumberOfSteps(steps);
            s.SetValueWithoutNotify(value);
        },
        [](const Scrollbar& s) {
            json j = WriteSelectable(s);
            j["value"] = s.value();
            j["size"] = s.size();
            j["numberOfSteps"] = s.numberOfSteps();
            j["direction"] = Write(s.direction());
            j["handleRect"] = s.HandleJson();
            return j;
        });

    ComponentRegistry::Register<InputField>(
        "InputField",
        [](InputField& i, const json& f, const ComponentContext&) {
            ReadSelectable(i, f);
            Read(f, "contentType", i.contentType);
            Read(f, "lineType", i.lineType);
            Read(f, "readOnly", i.readOnly);
            int limit = i.characterLimit();
            ReadCount(f, "characterLimit", limit);
            i.SetCharacterLimit(limit);
            ReadPath(f, "textComponent", [&](std::string p) { i.SetTextComponentPath(std::move(p)); });
            ReadPath(f, "placeholder", [&](std::string p) { i.SetPlaceholderPath(std::move(p)); });
            std::string text = i.text();
            Read(f, "text", text);
            i.SetTextWithoutNotify(std::move(text));
        },
        [](const InputField& i) {
            json j = WriteSelectable(i);
            j["text"] = i.text();
            j["characterLimit"] = i.characterLimit();
            j["contentType"] = Write(i.contentType);
            j["lineType"] = Write(i.lineType);
            j["readOnly"] = i.readOnly;
            j["textComponent"] = i.TextComponentJson();
            j["placeholder"] = i.PlaceholderJson();
            return j;
        });

    ComponentRegistry::Register<ScrollRect>(
        "ScrollRect",
        [](ScrollRect& s, const json& f, const ComponentContext&) {
            ReadEnabled(s, f);
            ReadPath(f, "content", [&](std::string p) { s.SetContentPath(std::move(p)); });
            ReadPath(f, "viewport", [&](std::string p) { s.SetViewportPath(std::move(p)); });
            ReadPath(f, "horizontalScrollbar", [&](std::string p) { s.SetHorizontalScrollbarPath(std::move(p)); });
            ReadPath(f, "verticalScrollbar", [&](std::string p) { s.SetVerticalScrollbarPath(std::move(p)); });
            Read(f, "horizontal", s.horizontal);
            Read(f, "vertical", s.vertical);
            Read(f, "movementType", s.movementType);
            Read(f, "elasticity", s.elasticity);
            Read(f, "inertia", s.inertia);
            Read(f, "decelerationRate", s.decelerationRate);
            Read(f, "scrollSensitivity", s.scrollSensitivity);
        },
        [](const ScrollRect& s) {
            json j = BehaviourFields(s);
            j["content"] = s.ContentJson();
            j["viewport"] = s.ViewportJson();
            j["horizontalScrollbar"] = s.HorizontalScrollbarJson();
            j["verticalScrollbar"] = s.VerticalScrollbarJson();
            j["horizontal"] = s.horizontal;
            j["vertical"] = s.vertical;
            j["movementType"] = Write(s.movementType);
            j["elasticity"] = s.elasticity;
            j["inertia"] = s.inertia;
            j["decelerationRate"] = s.decelerationRate;
            j["scrollSensitivity"] = s.scrollSensitivity;
            return j;
        });

    ComponentRegistry::Register<HorizontalLayoutGroup>(
        "HorizontalLayoutGroup", [](HorizontalLayoutGroup& g, const json& f, const ComponentContext&) { ReadHV(g, f); },
        [](const HorizontalLayoutGroup& g) { return WriteHV(g); });
    ComponentRegistry::Register<VerticalLayoutGroup>(
        "VerticalLayoutGroup", [](VerticalLayoutGroup& g, const json& f, const ComponentContext&) { ReadHV(g, f); },
        [](const VerticalLayoutGroup& g) { return WriteHV(g); });

    ComponentRegistry::Register<GridLayoutGroup>(
        "GridLayoutGroup",
        [](GridLayoutGroup& g, const json& f, const ComponentContext&) {
            ReadLayoutGroup(g, f);
            Read(f, "startCorner", g.startCorner);
            Read(f, "startAxis", g.startAxis);
            Read(f, "cellSize", g.cellSize);
            Read(f, "spacing", g.spacing);
            Read(f, "constraint", g.constraint);
            ReadCount(f, "constraintCount", g.constraintCount);
        },
        [](const GridLayoutGroup& g) {
            json j = WriteLayoutGroup(g);
            j["startCorner"] = Write(g.startCorner);
            j["startAxis"] = Write(g.startAxis);
            j["cellSize"] = Write(g.cellSize);
            j["spacing"] = Write(g.spacing);
            j["constraint"] = Write(g.constraint);
            j["constraintCount"] = g.constraintCount;
            return j;
        });

    ComponentRegistry::Register<ContentSizeFitter>(
        "ContentSizeFitter",
        [](ContentSizeFitter& c, const json& f, const ComponentContext&) {
            ReadEnabled(c, f);
            Read(f, "horizontalFit", c.horizontalFit);
            Read(f, "verticalFit", c.verticalFit);
        },
        [](const ContentSizeFitter& c) {
            json j = BehaviourFields(c);
            j["horizontalFit"] = Write(c.horizontalFit);
            j["verticalFit"] = Write(c.verticalFit);
            return j;
        });

    ComponentRegistry::Register<LayoutElement>(
        "LayoutElement",
        [](LayoutElement& e, const json& f, const ComponentContext&) {
            ReadEnabled(e, f);
            Read(f, "ignoreLayout", e.ignoreLayout);
            Read(f, "minWidth", e.minWidthValue);
            Read(f, "minHeight", e.minHeightValue);
            Read(f, "preferredWidth", e.preferredWidthValue);
            Read(f, "preferredHeight", e.preferredHeightValue);
            Read(f, "flexibleWidth", e.flexibleWidthValue);
            Read(f, "flexibleHeight", e.flexibleHeightValue);
            Read(f, "layoutPriority", e.priority);
        },
        [](const LayoutElement& e) {
            json j = BehaviourFields(e);
            j["ignoreLayout"] = e.ignoreLayout;
            j["minWidth"] = e.minWidthValue;
            j["minHeight"] = e.minHeightValue;
            j["preferredWidth"] = e.preferredWidthValue;
            j["preferredHeight"] = e.preferredHeightValue;
            j["flexibleWidth"] = e.flexibleWidthValue;
            j["flexibleHeight"] = e.flexibleHeightValue;
            j["layoutPriority"] = e.priority;
            return j;
        });

    ComponentRegistry::Register<EventSystem>(
        "EventSystem",
        [](EventSystem& e, const json& f, const ComponentContext&) {
            ReadEnabled(e, f);
            Read(f, "sendNavigationEvents", e.sendNavigationEvents);
            ReadCount(f, "pixelDragThreshold", e.pixelDragThreshold);
        },
        [](const EventSystem& e) {
            json j = BehaviourFields(e);
            j["sendNavigationEvents"] = e.sendNavigationEvents;
            j["pixelDragThreshold"] = e.pixelDragThreshold;
            return j;
        });
}

}  // namespace engine
