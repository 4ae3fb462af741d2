/*
 * Describes to the component registry which JSON fields each widget has and how they reach the
 * object. For each class a FieldTable is filled with pairs of a field name and a member, or a
 * getter and setter, and is then registered under the class's TypeName. The helpers in the unnamed
 * namespace either return a table already holding shared fields, or return a function that With
 * applies to a table. UIWidgetTypes::Register runs through the widgets and hands one group to
 * RegisterGraphicLevelTypes. The name strings are the keys of the stored data, so a member can be
 * renamed freely but its string cannot.
 */
#include "ui/widgets/UIWidgetTypes.h"

#include <algorithm>
#include <functional>

#include "engine/ui/GraphicFields.h"

#include "engine/ui/FieldJson.h"
#include "engine/ui/TextFields.h"
#include "ui/widgets/UICircleImage.h"
#include "ui/widgets/UICompTable.h"
#include "ui/widgets/UIDynamicFontTextureRebuildTracker.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UILoopScrollRect.h"
#include "ui/widgets/UIRichText.h"
#include "ui/widgets/UIAudioPlay.h"
#include "ui/widgets/UIButtonClickColor.h"
#include "ui/widgets/UIHPBar.h"
#include "ui/widgets/UIToggleExtend.h"
#include "ui/widgets/UIWidgetKinds.h"
#include "ui/widgets/textsizemodifyer.h"
#include "ui/widgets/UIAutoActiveInViewport.h"
#include "ui/widgets/UIContentGroup.h"
#include "ui/widgets/UIContentResize.h"
#include "ui/widgets/UIDeviceOffset.h"
#include "ui/widgets/UIFastMask.h"
#include "ui/widgets/UIGroup.h"
#include "ui/widgets/UIHeightGroup.h"
#include "ui/widgets/UIMoveScrollRect.h"
#include "ui/widgets/UIPageScrollView.h"
#include "ui/widgets/UIScrollFollower.h"
#include "ui/widgets/OVUIFlowLight.h"
#include "ui/widgets/UIActor.h"
#include "ui/widgets/UICameraViewPoint.h"
#include "ui/widgets/UIConfOutline.h"
#include "ui/widgets/UIEmptyGraphic.h"
#include "ui/widgets/UIGraphicControl.h"
#include "ui/widgets/UILive2D.h"
#include "ui/widgets/UIShaderGradient.h"
#include "ui/widgets/UIShaderOutline.h"

namespace {

using engine::fieldjson::FieldTable;

template <class C>
FieldTable<C> GraphicFields() {
    return FieldTable<C>()
        .Enabled()
        .Property("color", &engine::Graphic::color, &engine::Graphic::SetColor)
        .Member("raycastTarget", &engine::Graphic::raycastTarget);
}

// A reference to another object of the tree held in an ObjectPathRef member.
template <class C, class T>
FieldTable<C>& PathMember(FieldTable<C>& table, std::string name, engine::ObjectPathRef<T> C::*member) {
    // The lambdas capture the member pointer by value, since they are kept in the table after this
    // call returns. The reader receives a string path only, whereas RefField also accepts a JSON
    // object, so swapping one helper for the other changes what input is taken. The result of Path
    // is handed on, which lets callers continue with Member or Register.
    return table.Path(
        std::move(name), [member](C& c, std::string p) { (c.*member).SetPath(std::move(p)); },
        [member](const C& c) { return (c.*member).ToJson(c); });
}

// For widgets that store nothing beyond what Enabled() adds. They still need the call, because it
// is what puts their TypeName into the registry.
template <class C>
void RegisterPlain() {
    FieldTable<C>().Enabled().Register(C::TypeName);
}

// A reference to an object of the same tree (engine::ObjectPathRef): a path, or during a copy the
// object itself.
template <class C, class T>
std::function<void(FieldTable<C>&)> RefField(std::string name, engine::ObjectPathRef<T> C::*member) {
    // Nothing is touched yet: the result is a function that With later runs on a table. The name
    // is copied into the outer lambda and again into both inner ones, because the inner ones stay
    // in the table after the outer one is gone.
    return [name, member](FieldTable<C>& table) {
        table.Custom(
            [name, member](C& c, const nlohmann::json& f, const engine::ComponentContext&) {
                // A missing key, a null or a number leaves the reference as it was, so a null in
                // the data does not clear it.
                if (auto it = f.find(name); it != f.end() && (it->is_string() || it->is_object()))
                    (c.*member).FromJson(*it);
            },
            [name, member](const C& c, nlohmann::json& j) { j[name] = (c.*member).ToJson(c); });
    };
}

// The list form of RefField, applied through With in the same way. Both directions go through the
// static list functions of ObjectPathRef, and the writer also passes the owning component.
template <class C, class T>
std::function<void(FieldTable<C>&)> RefListField(std::string name,
                                                 std::vector<engine::ObjectPathRef<T>> C::*member) {
    return [name, member](FieldTable<C>& table) {
        table.Custom(
            [name, member](C& c, const nlohmann::json& f, const engine::ComponentContext&) {
                // An array replaces the whole list instead of adding to it. A missing key or
                // another JSON type keeps the present list.
                if (auto it = f.find(name); it != f.end() && it->is_array())
                    c.*member = engine::ObjectPathRef<T>::FromJsonList(*it);
            },
            [name, member](const C& c, nlohmann::json& j) {
                j[name] = engine::ObjectPathRef<T>::ToJsonList(c.*member, c);
            });
    };
}

// Runs a field function such as the one from RefField on a table. The table is taken by non-const
// reference, so a temporary cannot be passed; that is why callers build a named t in a block of
// its own. C is deduced from both arguments and must agree: a pointer to an inherited member has
// the base class as its C and would not compile here.
template <class C>
FieldTable<C>& With(FieldTable<C>& table, const std::function<void(FieldTable<C>&)>& add) {
    add(table);
    return table;
}

// The scroll core's own fields; the scroll bars only for views that have them.
template <class C>
FieldTable<C> ScrollCoreFields(bool bars) {
    using engine::ScrollRectBase;
    // Held in a variable instead of one chain because the scroll bar fields are added
    // conditionally. The table is returned by value, and the caller goes on to add its own fields
    // before registering it under its own class.
    FieldTable<C> t;
    t.Enabled()
        .Path("content", &ScrollRectBase::SetContentPath, &ScrollRectBase::ContentJson)
        .Path("viewport", &ScrollRectBase::SetViewportPath, &ScrollRectBase::ViewportJson)
        .Member("movementType", &ScrollRectBase::movementType)
        .Member("elasticity", &ScrollRectBase::elasticity)
        .Member("inertia", &ScrollRectBase::inertia)
        .Member("decelerationRate", &ScrollRectBase::decelerationRate)
        .Member("scrollSensitivity", &ScrollRectBase::scrollSensitivity);
    // UILoopScrollRect passes true and UIMoveScrollRect false. With false the two keys are not put
    // in the table at all.
    if (bars)
        t.Path("horizontalScrollbar", &ScrollRectBase::SetHorizontalScrollbarPath,
               &ScrollRectBase::HorizontalScrollbarJson)
            .Path("verticalScrollbar", &ScrollRectBase::SetVerticalScrollbarPath, &ScrollRectBase::VerticalScrollbarJson);
    return t;
}

// Reads one element of the OffsetConfigs array into c. Each field is optional, and the result is
// true whatever the record holds, so a record with missing fields is still accepted. The keys have
// to match those of WriteOffsetConfig, or a value written there would not be found again here.
bool ReadOffsetConfig(const nlohmann::json& r, UIDeviceOffsetConfig& c) {
    using engine::fieldjson::Read;
    Read(r, "deviceModelName", c.deviceModelName);
    // The position is taken whole or not at all: it needs exactly three entries, all of them
    // numbers. With [10, 0] or [10, 0, "5"] c.position keeps the value it came in with. The type
    // checks come before the get calls, which would throw on a string.
    if (auto it = r.find("position"); it != r.end() && it->is_array() && it->size() == 3 && (*it)[0].is_number() &&
                                      (*it)[1].is_number() && (*it)[2].is_number())
        c.position = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    Read(r, "sizeDelta", c.sizeDelta);
    Read(r, "anchorMin", c.anchorMin);
    Read(r, "anchorMax", c.anchorMax);
    Read(r, "left", c.left);
    Read(r, "right", c.right);
    Read(r, "top", c.top);
    Read(r, "bottom", c.bottom);
    Read(r, "isNotchWork", c.isNotchWork);
    return true;
}

// The counterpart of ReadOffsetConfig; a field added to one has to be added to the other. Unlike
// the reader, which takes fields as they come, this writes every key each time.
nlohmann::json WriteOffsetConfig(const UIDeviceOffsetConfig& c) {
    // The braces rely on how nlohmann::json reads initializer lists: a list made up entirely of
    // pairs that start with a string becomes an object, and a list of plain numbers becomes an
    // array. One outer entry that is not such a pair would turn the whole result into an array.
    return {{"deviceModelName", c.deviceModelName},
            {"position", {c.position.x, c.position.y, c.position.z}},
            {"sizeDelta", {c.sizeDelta.x, c.sizeDelta.y}},
            {"anchorMin", {c.anchorMin.x, c.anchorMin.y}},
            {"anchorMax", {c.anchorMax.x, c.anchorMax.y}},
            {"left", c.left},
            {"right", c.right},
            {"top", c.top},
            {"bottom", c.bottom},
            {"isNotchWork", c.isNotchWork}};
}

// An 8-bit colour as four numbers 0..255; anything else leaves the colour as it was.
template <class C>
std::function<void(FieldTable<C>&)> Color32Field(std::string name, engine::Color32 C::*member) {
    // Used through With, like RefField. The name and member pointer are captured by value because
    // the reader and writer outlive this call.
    return [name, member](FieldTable<C>& table) {
        table.Custom(
            [name, member](C& c, const nlohmann::json& f, const engine::ComponentContext&) {
                float v[4];
                // The numbers go into the local v first, so a list that fails halfway cannot leave
                // the member with some channels changed.
                if (!engine::fieldjson::Floats(engine::fieldjson::Get(f, name), v, 4)) return;
                // Clamping comes before the cast because converting a float outside the range of
                // the target integer is undefined in C++. The cast then cuts off the fraction: 300
                // gives 255, -5 gives 0 and 127.9 gives 127.
                auto ch = [](float x) { return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 255.0f)); };
                c.*member = {ch(v[0]), ch(v[1]), ch(v[2]), ch(v[3])};
            },
            [name, member](const C& c, nlohmann::json& j) {
                const engine::Color32 v = c.*member;
                j[name] = {v.r, v.g, v.b, v.a};
            });
    };
}

// A 3-vector as three numbers; anything else leaves it as it was.
template <class C>
std::function<void(FieldTable<C>&)> Vec3Field(std::string name, engine::Vector3 C::*member) {
    // Works like Color32Field, but keeps the floats as read: nothing is clamped or rounded, so
    // negative and fractional values come through.
    return [name, member](FieldTable<C>& table) {
        table.Custom(
            [name, member](C& c, const nlohmann::json& f, const engine::ComponentContext&) {
                float v[3];
                if (engine::fieldjson::Floats(engine::fieldjson::Get(f, name), v, 3)) c.*member = {v[0], v[1], v[2]};
            },
            [name, member](const C& c, nlohmann::json& j) {
                const engine::Vector3 v = c.*member;
                j[name] = {v.x, v.y, v.z};
            });
    };
}

// The engine's shadow fields, for the gated forms.
template <class C>
FieldTable<C> ShadowEffectFields() {
    // The effect fields are those of engine::Shadow, while SelfGraphicLevel is looked up on C
    // itself, so a class used here needs both. Colour and distance go through their setters; the
    // other two are written straight into the member.
    return FieldTable<C>()
        .Enabled()
        .Property("effectColor", &engine::Shadow::effectColor, &engine::Shadow::SetEffectColor)
        .Property("effectDistance", &engine::Shadow::effectDistance, &engine::Shadow::SetEffectDistance)
        .Member("useGraphicAlpha", &engine::Shadow::useGraphicAlpha)
        .Member("SelfGraphicLevel", &C::SelfGraphicLevel);
}

// Registers a group of graphic widgets, called once from UIWidgetTypes::Register. Not all of them
// store a SelfGraphicLevel: the circle image, the empty graphic and the flow light have no such
// key here. The two shadow forms share ShadowEffectFields and differ only in their class.
void RegisterGraphicLevelTypes() {
    ShadowEffectFields<UIConfOutline>().Register(UIConfOutline::TypeName);
    ShadowEffectFields<UIConfShadow>().Register(UIConfShadow::TypeName);
    FieldTable<UIShaderOutline>()
        .Enabled()
        .Member("SelfGraphicLevel", &UIShaderOutline::SelfGraphicLevel)
        .Member("OutlineXY", &UIShaderOutline::OutlineXY)
        .Register(UIShaderOutline::TypeName);
    {
        // Both colours are stored as four numbers from 0 to 255 through Color32Field, so this
        // needs a named table for With.
        FieldTable<UIShaderGradient> t;
        t.Enabled().Member("SelfGraphicLevel", &UIShaderGradient::SelfGraphicLevel);
        With(t, Color32Field("topColor", &UIShaderGradient::topColor));
        With(t, Color32Field("bottomColor", &UIShaderGradient::bottomColor));
        t.Register(UIShaderGradient::TypeName);
    }
    {
        // The three lists use RefListField, so loading an array for one of them replaces that list
        // and leaves the other two alone.
        FieldTable<UIGraphicControl> t;
        t.Enabled().Member("SelfGraphicLevel", &UIGraphicControl::SelfGraphicLevel);
        With(t, RefListField("deactiveObjects", &UIGraphicControl::deactiveObjects));
        With(t, RefListField("disableAnimators", &UIGraphicControl::disableAnimators));
        With(t, RefListField("disableAnimations", &UIGraphicControl::disableAnimations));
        t.Register(UIGraphicControl::TypeName);
    }
    // Starts from the engine's graphic field table instead of a bare FieldTable, so only the
    // widget's own fields are listed. The sprite is an asset reference and is set through
    // SetSprite, not by writing a member.
    engine::GraphicFieldTable<UICircleImage>()
        .AssetRef<engine::Sprite>("sprite", &UICircleImage::sprite, &UICircleImage::SetSprite)
        .Member("segments", &UICircleImage::segments)
        .Member("InitAngle", &UICircleImage::InitAngle)
        .Register(UICircleImage::TypeName);
    engine::GraphicFieldTable<UIEmptyGraphic>().Register(UIEmptyGraphic::TypeName);
    {
        FieldTable<OVUIFlowLight> t;
        t.Enabled();
        With(t, RefField("m_Image", &OVUIFlowLight::m_Image));
        t.Register(OVUIFlowLight::TypeName);
    }
}

}  // namespace

// Goes through the widgets one by one, each with an independent table. Within each chain Register
// comes last, once all the fields are in the table. A new widget needs an entry here or a
// registration function of its own that is called from here.
void UIWidgetTypes::Register() {
    UICompTable::RegisterType();
    // Text widgets start from the engine's text field table and add only their own fields;
    // UIDynamicText and UIScrollText further down do the same.
    engine::TextFieldTable<UIRichText>()
        .Member("ignoreQuadSize", &UIRichText::ignoreQuadSize)
        .Register(UIRichText::TypeName);
    {
        // TemplateItem is a single reference and MultiTemplateItem a list, so they use different
        // helpers. Both are added through With before the plain members, which can then be chained
        // up to Register.
        FieldTable<UIList> t;
        t.Enabled();
        With(t, RefField("TemplateItem", &UIList::TemplateItem));
        With(t, RefListField("MultiTemplateItem", &UIList::MultiTemplateItem));
        t.Member("arrangement", &UIList::arrangement)
            .Member("PerLineReverse", &UIList::PerLineReverse)
            .Member("PerColReverse", &UIList::PerColReverse)
            .Member("SpaceWidth", &UIList::SpaceWidth)
            .Member("SpaceHeight", &UIList::SpaceHeight)
            .Member("sorting", &UIList::sorting)
            .Member("maxPerLine", &UIList::maxPerLine)
            .Member("cellWidth", &UIList::cellWidth)
            .Member("cellHeight", &UIList::cellHeight)
            .Member("hideInactive", &UIList::hideInactive)
            .Member("RepositionAllChildren", &UIList::RepositionAllChildren)
            .Member("IsLayoutElement", &UIList::IsLayoutElement)
            .Member("RepositionWithLayoutElement", &UIList::RepositionWithLayoutElement)
            .Member("FlyInAction", &UIList::FlyInAction)
            .Member("FlyInEffectObj", &UIList::FlyInEffectObj)
            .Member("FlyInCD", &UIList::FlyInCD)
            .Member("SmoothTime", &UIList::SmoothTime)
            .Member("IsLoopMode", &UIList::IsLoopMode)
            .Member("LoopModeCount", &UIList::LoopModeCount)
            .Member("AutoScrollOffsetDelta", &UIList::AutoScrollOffsetDelta)
            .Register(UIList::TypeName);
    }
    // The shared scroll fields come first, here with the scroll bars, and the loop view's own
    // fields are added to the table returned.
    ScrollCoreFields<UILoopScrollRect>(true)
        .Member("threshold", &UILoopScrollRect::threshold)
        .Member("reverseDirection", &UILoopScrollRect::reverseDirection)
        .Member("rubberScale", &UILoopScrollRect::rubberScale)
        .Member("itemTypeStart", &UILoopScrollRect::itemTypeStart)
        .Member("itemTypeEnd", &UILoopScrollRect::itemTypeEnd)
        .Register(UILoopScrollRect::TypeName);
    RegisterGraphicLevelTypes();
    // These types register through functions of their own, so their field names are not listed
    // here and a change to them belongs with those classes.
    UIActorModel::RegisterType();
    UIActor::RegisterType();
    RegisterSkillstickType();
    RegisterPlain<UIScreenShot>();
    // The last key keeps its m_ prefix although the member is called useNativeSize. The string is
    // what the data carries, so the two need not match.
    FieldTable<UIFrameAnimation>()
        .Enabled()
        .Member("AtlasName", &UIFrameAnimation::AtlasName)
        .Member("SpriteName", &UIFrameAnimation::SpriteName)
        .Member("SecPerFrame", &UIFrameAnimation::SecPerFrame)
        .Member("m_useNativeSize", &UIFrameAnimation::useNativeSize)
        .Register(UIFrameAnimation::TypeName);
    RegisterPlain<UIPlayVideo>();
    FieldTable<UIDynamicEffect>()
        .Enabled()
        .Member("EffectPath", &UIDynamicEffect::EffectPath)
        .Member("m_UseDefaultModelPath", &UIDynamicEffect::m_UseDefaultModelPath)
        .Register(UIDynamicEffect::TypeName);
    FieldTable<UIIconLoader>()
        .Enabled()
        .Member("uiiconfile", &UIIconLoader::uiiconfile)
        .Register(UIIconLoader::TypeName);
    // Text, colour, font, alignment and size are loaded through the setters, so a stored value
    // passes through the same code as one set by a caller. Alpha is written directly. Only some of
    // the keys carry the m_ prefix, and each has to stay as spelled.
    FieldTable<UIPopText>()
        .Enabled()
        .Property("text", &UIPopText::text, &UIPopText::SetText)
        .Property("color", &UIPopText::color, &UIPopText::SetColor)
        .AssetRef<engine::Font>("m_font", &UIPopText::font, &UIPopText::SetFont)
        .Property("m_alignment", &UIPopText::alignment, &UIPopText::SetAlignment)
        .CountProperty("m_fontsize", &UIPopText::fontSize, &UIPopText::SetFontSize)
        .Member("Alpha", &UIPopText::Alpha)
        .Register(UIPopText::TypeName);
    // No quotas or line counts are stored, since ChangeLine works them out from the current text
    // on each call.
    RegisterPlain<UITextAutoChangeLine>();
    FieldTable<UIContentFitText>()
        .Enabled()
        .Member("HorizontalFit", &UIContentFitText::HorizontalFit)
        .Member("VerticalFit", &UIContentFitText::VerticalFit)
        .Register(UIContentFitText::TypeName);
    FieldTable<UIImagePhoto>()
        .Enabled()
        .Member("ImageFile", &UIImagePhoto::ImageFile)
        .Member("MaxSize1024", &UIImagePhoto::MaxSize1024)
        .Register(UIImagePhoto::TypeName);
    {
        // Offset and scale are loaded by Vec3Field, which needs three numbers; a shorter list
        // leaves the value the component already has.
        FieldTable<UILive2D> t;
        t.Enabled();
        With(t, Vec3Field("BaseOffset", &UILive2D::BaseOffset));
        With(t, Vec3Field("BaseScale", &UILive2D::BaseScale));
        t.Member("SelfGraphicLevel", &UILive2D::SelfGraphicLevel)
            .Member("ModelPath", &UILive2D::ModelPath)
            .Register(UILive2D::TypeName);
    }
    {
        // Each of the five references is read independently, so data that names only some of them
        // leaves the others untouched.
        FieldTable<UICameraViewPoint> t;
        t.Enabled();
        With(t, RefField("topleft", &UICameraViewPoint::topleft));
        With(t, RefField("bottomright", &UICameraViewPoint::bottomright));
        With(t, RefField("uicamera", &UICameraViewPoint::uicamera));
        With(t, RefField("selfCamera", &UICameraViewPoint::selfCamera));
        With(t, RefField("rawImage", &UICameraViewPoint::rawImage));
        t.Member("pixelForUnit", &UICameraViewPoint::pixelForUnit)
            .Member("SelfGraphicLevel", &UICameraViewPoint::SelfGraphicLevel)
            .Register(UICameraViewPoint::TypeName);
    }
    {
        FieldTable<UIPageScrollView> t;
        t.Enabled();
        With(t, RefField("uiList", &UIPageScrollView::uiList));
        With(t, RefField("pointList", &UIPageScrollView::pointList));
        t.Member("smoothTime", &UIPageScrollView::smoothTime)
            .Member("sensitivity", &UIPageScrollView::sensitivity)
            .Member("tweenType", &UIPageScrollView::tweenType)
            .Register(UIPageScrollView::TypeName);
    }
    // Here the scroll bars are left out, and the horizontal and vertical switches are added on top
    // of the shared fields. Those two keys are not part of ScrollCoreFields, so the loop view does
    // not read them.
    ScrollCoreFields<UIMoveScrollRect>(false)
        .Member("horizontal", &UIMoveScrollRect::horizontal)
        .Member("vertical", &UIMoveScrollRect::vertical)
        .Register(UIMoveScrollRect::TypeName);
    {
        FieldTable<UIScrollFollower> t;
        t.Enabled();
        With(t, RefField("followTarget", &UIScrollFollower::followTarget));
        t.Member("sensibleChangeX", &UIScrollFollower::sensibleChangeX)
            .Member("speed", &UIScrollFollower::speed)
            .Register(UIScrollFollower::TypeName);
    }
    {
        // The two references are separate keys, and a missing one keeps its present value.
        FieldTable<UIFastMask> t;
        t.Enabled();
        With(t, RefField("scrollrect", &UIFastMask::scrollrect));
        With(t, RefField("loopscrollrect", &UIFastMask::loopscrollrect));
        t.Member("UpdateCD", &UIFastMask::UpdateCD).Register(UIFastMask::TypeName);
    }
    {
        FieldTable<UIAutoActiveInViewport> t;
        t.Enabled();
        With(t, RefField("viewPort", &UIAutoActiveInViewport::viewPort));
        t.Register(UIAutoActiveInViewport::TypeName);
    }
    // All four limits go through setters, and their keys carry an m_ prefix that the accessors
    // lack.
    FieldTable<UIContentResize>()
        .Enabled()
        .Property("m_maxTextWidth", &UIContentResize::maxTextWidth, &UIContentResize::SetMaxTextWidth)
        .Property("m_maxTextHeight", &UIContentResize::maxTextHeight, &UIContentResize::SetMaxTextHeight)
        .Property("m_minTextWidth", &UIContentResize::minTextWidth, &UIContentResize::SetMinTextWidth)
        .Property("m_minTextHeight", &UIContentResize::minTextHeight, &UIContentResize::SetMinTextHeight)
        .Register(UIContentResize::TypeName);
    FieldTable<UIContentGroup>()
        .Enabled()
        .Member("absoluteDistanceX", &UIContentGroup::absoluteDistanceX)
        .Member("absoluteDistanceY", &UIContentGroup::absoluteDistanceY)
        .Register(UIContentGroup::TypeName);
    {
        // The chain is broken in the middle because With takes the table as an argument and is not
        // a method of it.
        FieldTable<UIHeightGroup> t;
        t.Enabled()
            .Member("absoluteDistanceX", &UIHeightGroup::absoluteDistanceX)
            .Member("absoluteDistanceY", &UIHeightGroup::absoluteDistanceY);
        With(t, RefListField("dynamicRect", &UIHeightGroup::dynamicRect));
        t.Member("autoSetDynamicRectChildPosY", &UIHeightGroup::autoSetDynamicRectChildPosY)
            .Member("dynamicRectChildSpacing", &UIHeightGroup::dynamicRectChildSpacing)
            .Register(UIHeightGroup::TypeName);
    }
    // OffsetConfigs is an array of records, so the table is given one function to read a single
    // record and one to write it.
    FieldTable<UIDeviceOffset>()
        .Enabled()
        .RecordArrayMember("OffsetConfigs", &UIDeviceOffset::OffsetConfigs, ReadOffsetConfig, WriteOffsetConfig)
        .Register(UIDeviceOffset::TypeName);
    RegisterPlain<UIGroup>();
    engine::TextFieldTable<UIDynamicText>()
        .Member("ShowTime", &UIDynamicText::ShowTime)
        .Register(UIDynamicText::TypeName);
    engine::TextFieldTable<UIScrollText>()
        .Member("MoveSpeed", &UIScrollText::MoveSpeed)
        .Member("SpaceNum", &UIScrollText::SpaceNum)
        .Register(UIScrollText::TypeName);
    // The key "auto" maps to autoCheck, because auto is a C++ keyword and cannot name a member.
    FieldTable<textsizemodifyer>()
        .Enabled()
        .Member("kuan_en", &textsizemodifyer::kuan_en)
        .Member("kuan_chs", &textsizemodifyer::kuan_chs)
        .Member("auto", &textsizemodifyer::autoCheck)
        .Member("scale", &textsizemodifyer::scale)
        .Member("font_minsize", &textsizemodifyer::font_minsize)
        .Member("set_linespace", &textsizemodifyer::set_linespace)
        .Member("manual_maxlen", &textsizemodifyer::manual_maxlen)
        .Register(textsizemodifyer::TypeName);
    RegisterPlain<UIDynamicFontTextureRebuildTracker>();
    {
        // PathMember returns the table, so the plain members can be chained straight onto it,
        // unlike RefField, which has to go through With.
        FieldTable<UIHPBar> t;
        t.Enabled();
        PathMember(t, "m_animeImage", &UIHPBar::m_animeImage)
            .Member("StartTimeInterval", &UIHPBar::StartTimeInterval)
            .Member("AnimeTimeInterval", &UIHPBar::AnimeTimeInterval)
            .Member("AnimeWhenAdd", &UIHPBar::AnimeWhenAdd)
            .Member("AnimeAddReverse", &UIHPBar::AnimeAddReverse)
            .Member("AnimeWhenReduce", &UIHPBar::AnimeWhenReduce)
            .Member("AnimeReduceReverse", &UIHPBar::AnimeReduceReverse)
            .Register(UIHPBar::TypeName);
    }
    {
        // The result of the first call is not needed, since it fills t itself; the second call's
        // result carries on to Register, which then sees both fields.
        FieldTable<UIToggleExtend> t;
        t.Enabled();
        PathMember(t, "transToggleOn", &UIToggleExtend::transToggleOn);
        PathMember(t, "transToggleOff", &UIToggleExtend::transToggleOff).Register(UIToggleExtend::TypeName);
    }
    {
        FieldTable<UIButtonClickColor> t;
        t.Enabled();
        PathMember(t, "image1", &UIButtonClickColor::image1);
        PathMember(t, "image2", &UIButtonClickColor::image2).Register(UIButtonClickColor::TypeName);
    }
    FieldTable<UIAudioPlay>()
        .Enabled()
        .Member("audioname", &UIAudioPlay::audioname)
        .Member("awakeAudioname", &UIAudioPlay::awakeAudioname)
        .Member("clickAudioname", &UIAudioPlay::clickAudioname)
        .Member("autoStop", &UIAudioPlay::autoStop)
        .Register(UIAudioPlay::TypeName);
    RegisterPlain<UIAudioPlayClickHandler>();
}
