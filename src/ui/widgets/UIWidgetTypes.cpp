#include "ui/widgets/UIWidgetTypes.h"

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
    return table.Path(
        std::move(name), [member](C& c, std::string p) { (c.*member).SetPath(std::move(p)); },
        [member](const C& c) { return (c.*member).ToJson(c); });
}

template <class C>
void RegisterPlain() {
    FieldTable<C>().Enabled().Register(C::TypeName);
}

}  // namespace

void UIWidgetTypes::Register() {
    UICompTable::RegisterType();
    engine::TextFieldTable<UIRichText>()
        .Member("ignoreQuadSize", &UIRichText::ignoreQuadSize)
        .Register(UIRichText::TypeName);
    FieldTable<UIList>()
        .Enabled()
        .Member("IsLoopMode", &UIList::IsLoopMode)
        .Member("LoopModeCount", &UIList::LoopModeCount)
        .Member("cellWidth", &UIList::cellWidth)
        .Member("cellHeight", &UIList::cellHeight)
        .Member("maxPerLine", &UIList::maxPerLine)
        .Member("horizontalScroll", &UIList::horizontalScroll)
        .Register(UIList::TypeName);
    FieldTable<UILoopScrollRect>()
        .Enabled()
        .Member("itemTypeStart", &UILoopScrollRect::itemTypeStart)
        .Member("itemTypeEnd", &UILoopScrollRect::itemTypeEnd)
        .Register(UILoopScrollRect::TypeName);
    GraphicFields<UICircleImage>().Register(UICircleImage::TypeName);
    UIActorModel::RegisterType();
    RegisterSkillstickType();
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
        .AssetRef<engine::Font>("m_font", &UIPopText::font, &UIPopText::SetFont)
        .Property("m_alignment", &UIPopText::alignment, &UIPopText::SetAlignment)
        .CountProperty("m_fontsize", &UIPopText::fontSize, &UIPopText::SetFontSize)
        .Member("Alpha", &UIPopText::Alpha)
        .Register(UIPopText::TypeName);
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
    RegisterPlain<UILive2D>();
    FieldTable<UIPageScrollView>()
        .Enabled()
        .Member("vertical", &UIPageScrollView::vertical)
        .Register(UIPageScrollView::TypeName);
    engine::TextFieldTable<UIDynamicText>()
        .Member("ShowTime", &UIDynamicText::ShowTime)
        .Register(UIDynamicText::TypeName);
    engine::TextFieldTable<UIScrollText>()
        .Member("MoveSpeed", &UIScrollText::MoveSpeed)
        .Member("SpaceNum", &UIScrollText::SpaceNum)
        .Register(UIScrollText::TypeName);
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
