#include "ui/widgets/UIWidgetTypes.h"

#include "engine/ui/FieldJson.h"
#include "ui/widgets/UICircleImage.h"
#include "ui/widgets/UICompTable.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UILoopScrollRect.h"
#include "ui/widgets/UIRichText.h"
#include "ui/widgets/UIWidgetKinds.h"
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

namespace {

using engine::fieldjson::FieldTable;

template <class C>
FieldTable<C> GraphicFields() {
    return FieldTable<C>()
        .Enabled()
        .Property("color", &engine::Graphic::color, &engine::Graphic::SetColor)
        .Member("raycastTarget", &engine::Graphic::raycastTarget);
}

template <class C>
FieldTable<C> TextFields() {
    return GraphicFields<C>().Property("text", &engine::Text::text, &engine::Text::SetText);
}

template <class C>
void RegisterPlain() {
    FieldTable<C>().Enabled().Register(C::TypeName);
}

// A reference to an object of the same tree (engine::ObjectPathRef): a path, or during a copy the
// object itself.
template <class C, class T>
std::function<void(FieldTable<C>&)> RefField(std::string name, engine::ObjectPathRef<T> C::*member) {
    return [name, member](FieldTable<C>& table) {
        table.Custom(
            [name, member](C& c, const nlohmann::json& f, const engine::ComponentContext&) {
                if (auto it = f.find(name); it != f.end() && (it->is_string() || it->is_object()))
                    (c.*member).FromJson(*it);
            },
            [name, member](const C& c, nlohmann::json& j) { j[name] = (c.*member).ToJson(c); });
    };
}

template <class C, class T>
std::function<void(FieldTable<C>&)> RefListField(std::string name,
                                                 std::vector<engine::ObjectPathRef<T>> C::*member) {
    return [name, member](FieldTable<C>& table) {
        table.Custom(
            [name, member](C& c, const nlohmann::json& f, const engine::ComponentContext&) {
                if (auto it = f.find(name); it != f.end() && it->is_array())
                    c.*member = engine::ObjectPathRef<T>::FromJsonList(*it);
            },
            [name, member](const C& c, nlohmann::json& j) {
                j[name] = engine::ObjectPathRef<T>::ToJsonList(c.*member, c);
            });
    };
}

template <class C>
FieldTable<C>& With(FieldTable<C>& table, const std::function<void(FieldTable<C>&)>& add) {
    add(table);
    return table;
}

// The scroll core's own fields; the scroll bars only for views that have them.
template <class C>
FieldTable<C> ScrollCoreFields(bool bars) {
    using engine::ScrollRectBase;
    FieldTable<C> t;
    t.Enabled()
        .Path("content", &ScrollRectBase::SetContentPath, &ScrollRectBase::ContentJson)
        .Path("viewport", &ScrollRectBase::SetViewportPath, &ScrollRectBase::ViewportJson)
        .Member("movementType", &ScrollRectBase::movementType)
        .Member("elasticity", &ScrollRectBase::elasticity)
        .Member("inertia", &ScrollRectBase::inertia)
        .Member("decelerationRate", &ScrollRectBase::decelerationRate)
        .Member("scrollSensitivity", &ScrollRectBase::scrollSensitivity);
    if (bars)
        t.Path("horizontalScrollbar", &ScrollRectBase::SetHorizontalScrollbarPath,
               &ScrollRectBase::HorizontalScrollbarJson)
            .Path("verticalScrollbar", &ScrollRectBase::SetVerticalScrollbarPath, &ScrollRectBase::VerticalScrollbarJson);
    return t;
}

bool ReadOffsetConfig(const nlohmann::json& r, UIDeviceOffsetConfig& c) {
    using engine::fieldjson::Read;
    Read(r, "deviceModelName", c.deviceModelName);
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

nlohmann::json WriteOffsetConfig(const UIDeviceOffsetConfig& c) {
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

}  // namespace

void UIWidgetTypes::Register() {
    UICompTable::RegisterType();
    TextFields<UIRichText>().Register(UIRichText::TypeName);
    {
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
    ScrollCoreFields<UILoopScrollRect>(true)
        .Member("threshold", &UILoopScrollRect::threshold)
        .Member("reverseDirection", &UILoopScrollRect::reverseDirection)
        .Member("rubberScale", &UILoopScrollRect::rubberScale)
        .Member("itemTypeStart", &UILoopScrollRect::itemTypeStart)
        .Member("itemTypeEnd", &UILoopScrollRect::itemTypeEnd)
        .Register(UILoopScrollRect::TypeName);
    GraphicFields<UICircleImage>().Register(UICircleImage::TypeName);
    UIActorModel::RegisterType();
    RegisterPlain<UISkillstick>();
    RegisterPlain<UIScreenShot>();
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
    FieldTable<UIPopText>()
        .Enabled()
        .Property("text", &UIPopText::text, &UIPopText::SetText)
        .Property("color", &UIPopText::color, &UIPopText::SetColor)
        .Register(UIPopText::TypeName);
    RegisterPlain<UITextAutoChangeLine>();
    FieldTable<UIContentFitText>()
        .Enabled()
        .Member("horizontalFit", &UIContentFitText::horizontalFit)
        .Member("verticalFit", &UIContentFitText::verticalFit)
        .Register(UIContentFitText::TypeName);
    FieldTable<UIImagePhoto>()
        .Enabled()
        .Member("ImageFile", &UIImagePhoto::ImageFile)
        .Member("MaxSize1024", &UIImagePhoto::MaxSize1024)
        .Register(UIImagePhoto::TypeName);
    RegisterPlain<UILive2D>();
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
    TextFields<UIDynamicText>().Register(UIDynamicText::TypeName);
    TextFields<UIScrollText>().Register(UIScrollText::TypeName);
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
        FieldTable<UIHeightGroup> t;
        t.Enabled()
            .Member("absoluteDistanceX", &UIHeightGroup::absoluteDistanceX)
            .Member("absoluteDistanceY", &UIHeightGroup::absoluteDistanceY);
        With(t, RefListField("dynamicRect", &UIHeightGroup::dynamicRect));
        t.Member("autoSetDynamicRectChildPosY", &UIHeightGroup::autoSetDynamicRectChildPosY)
            .Member("dynamicRectChildSpacing", &UIHeightGroup::dynamicRectChildSpacing)
            .Register(UIHeightGroup::TypeName);
    }
    FieldTable<UIDeviceOffset>()
        .Enabled()
        .RecordArrayMember("OffsetConfigs", &UIDeviceOffset::OffsetConfigs, ReadOffsetConfig, WriteOffsetConfig)
        .Register(UIDeviceOffset::TypeName);
    RegisterPlain<UIGroup>();
}
