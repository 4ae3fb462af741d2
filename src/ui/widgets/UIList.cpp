/*
 * Creates items from hidden templates, pools and removes them, lays them out in lines or columns
 * and sizes its own rectangle to fit. Shown items stand in listItem and pooled ones in
 * listIdleItem; both hold references that can go empty, so they are checked or compacted before
 * use. Changes to the list only request a layout and enable the component; the next Update runs
 * Reposition, which passes through ResetPosition to the fixed or automatic layout and then to
 * Reverse. A fly-in reveals items one by one from Update, and adding an item ends it. Scrolling by
 * one cell runs as a coroutine, one at a time.
 */
#include "ui/widgets/UIList.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "core/OVLogManager.h"
#include "resources/OVObjectNameManager.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIObject.h"
#include "ui/widgets/UIFastMask.h"
#include "ui/widgets/UIHeightGroup.h"
#include "ui/widgets/UILoopScrollRect.h"

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

namespace {

bool HasLayoutElement(GameObject* go) {
    bool any = false;
    go->ForEachComponent<engine::ILayoutElement>([&](engine::ILayoutElement*) { any = true; });
    return any;
}

// "Item10" comes before "Item2", since characters are compared and not numbers. A name that is the
// start of another comes first, and only identical names give 0, which keeps the order strict for
// std::sort.
int CompareNames(const std::string& a, const std::string& b) {
    // Case-folded first, then ordinal, so that "a" < "B" < "b".
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast is needed because std::tolower is undefined for negative char values.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

void UIList::SetLoopData(GameObject* item, int index) {
    if (onLoopSetData) onLoopSetData(item, index);
}

// Looked up on first use, so methods called before Awake work too, and looked up again if the
// reference has gone empty.
RectTransform* UIList::rectTrans() {
    if (!m_Rect) m_Rect = engine::Ref<RectTransform>(GetComponent<RectTransform>());
    return m_Rect.Get();
}

// The arrangement names the direction in which a line fills; further lines are added across it.
// Vertical fills downwards and grows to the right, so it scrolls horizontally.
bool UIList::horizontalScroll() const {
    return arrangement == Arrangement::Vertical || arrangement == Arrangement::VerticalCenter ||
           arrangement == Arrangement::VerticalAutoCellSize;
}

// CellSnap is in neither group, so both questions answer false for it.
bool UIList::verticalScroll() const {
    return arrangement == Arrangement::Horizontal || arrangement == Arrangement::HorizontalCenter ||
           arrangement == Arrangement::HorizontalAutoCellSize;
}

void UIList::Awake() {
    rectTrans();
    // Templates are hidden; one that holds the list itself is left alone (and refused when used).
    if (GameObject* t = DefaultTemplate(); t && !HoldsList(t)) t->SetActive(false);
    for (auto& ref : MultiTemplateItem)
        if (GameObject* t = ref.Get(*this); t && !HoldsList(t)) t->SetActive(false);
    if (IsLoopMode)
        if (auto* loop = GetGameObject()->GetComponentInParent<UILoopScrollRect>(true)) {
            m_Loop = engine::Ref<UILoopScrollRect>(loop);
            loop->Bind(this);
        }
}

void UIList::Start() {
    // Fetched before the layout below, because Reposition notifies the mask.
    m_FastMask = engine::Ref<UIFastMask>(GetGameObject()->GetComponentInParent<UIFastMask>(true));
    if (mReposition) Reposition();
}

// Passing false does not cancel a request. Enabling is part of the request, because Update
// switches the component off when it has nothing left to do.
void UIList::SetRepositionNow(bool on) {
    if (!on) return;
    mReposition = true;
    SetEnabled(true);
}

// Drops entries whose object is gone, so that indices count live items only.
void UIList::Compact() {
    std::erase_if(listItem, [](const engine::Ref<RectTransform>& r) { return !r; });
}

// Walks from the list's own object up to the root, so the list itself counts as holding it.
bool UIList::HoldsList(GameObject* tmpl) const {
    for (engine::Transform* t = GetTransform(); t; t = t->parent())
        if (t->GetGameObject() == tmpl) return true;
    return false;
}

bool UIList::Usable(GameObject* tmpl) const {
    if (!tmpl) return false;
    // A template at or above the list would copy the list into itself, and every later copy
    // the earlier ones with it.
    if (HoldsList(tmpl)) {
        OVLogManager::Instance().LogError("UIList {0}: the template {1} holds the list itself",
                                          GetGameObject()->GetName(), tmpl->GetName());
        return false;
    }
    return true;
}

GameObject* UIList::Clone(GameObject* tmpl) {
    auto* copy = static_cast<GameObject*>(engine::Instantiate(tmpl, GetTransform()));
    return copy;
}

// Takes a pooled item if one fits, else copies the template. Items carry their template's name
// plus a number, which is how a pooled item of the right kind is recognised. Returns null, with
// the list unchanged, when the template is unusable or the copy fails.
GameObject* UIList::AddFrom(GameObject* tmpl, const std::string& reuseName, bool anyPooled, bool front) {
    if (!Usable(tmpl)) return nullptr;
    ++uid;
    // Only the item is shown, after it has its parent and name; the template stays hidden.
    if (tmpl->ActiveSelf()) tmpl->SetActive(false);
    GameObject* item = nullptr;
    // Empty references must go first, because the search below dereferences each entry.
    std::erase_if(listIdleItem, [](const engine::Ref<GameObject>& r) { return !r; });
    for (auto it = listIdleItem.begin(); it != listIdleItem.end(); ++it)
        if (anyPooled || (*it)->GetName().find(reuseName) != std::string::npos) {
            item = it->Get();
            listIdleItem.erase(it);
            break;
        }
    if (!item) item = Clone(tmpl);
    if (!item) {
        // Takes the number back, so a failed copy leaves no gap in the names.
        --uid;
        return nullptr;
    }
    item->GetTransform()->SetParent(GetTransform(), false);
    // A template "Row" with uid 12 gives "Row1012". Numbers keep four digits up to uid 8999, so
    // alphabetic sorting follows their order until then.
    item->SetName(tmpl->GetName() + std::to_string(uid + 1000));
    item->SetActive(true);
    engine::Ref<RectTransform> rt(RectTransform::Of(item));
    if (front)
        listItem.insert(listItem.begin(), rt);
    else
        listItem.push_back(rt);
    SetRepositionNow(true);
    // Called after the insertion, so the new item is among those made visible.
    StopFlyIn();
    return item;
}

// With a single template any pooled item will do. The multi-template calls match by name, or an
// item of another kind could come back.
GameObject* UIList::AddListItem() { return AddFrom(DefaultTemplate(), "", true, false); }
GameObject* UIList::AddListItemFront() { return AddFrom(DefaultTemplate(), "", true, true); }
// An unknown template name gives a null template, which AddFrom answers with null.
GameObject* UIList::AddMultiItem(const std::string& templateName) {
    return AddFrom(GetMultiTemplateItem(templateName), templateName, false, false);
}
GameObject* UIList::AddMultiItemFront(const std::string& templateName) {
    return AddFrom(GetMultiTemplateItem(templateName), templateName, false, true);
}

// One step of a refill: each call handles the position m_tryAddIndex, keeps the item there if its
// name fits, else inserts a new one in front of it. With A, B in the list, asking for A and then C
// keeps A and gives A, C, B; EndTryAddListItem then removes B.
GameObject* UIList::TryAddFrom(GameObject* tmpl, const std::string& name) {
    if (!Usable(tmpl)) return nullptr;
    // A kept item is returned without being activated, so items hidden by a fly-in must be shown
    // first.
    StopFlyIn();
    // The item at the position is dereferenced below, and an empty entry would also shift the
    // positions.
    Compact();
    const std::size_t at = static_cast<std::size_t>(std::max(0, m_tryAddIndex));
    ++m_tryAddIndex;
    if (at < listItem.size()) {
        GameObject* item = listItem[at]->GetGameObject();
        if (item->GetName().find(name) != std::string::npos) return item;
    }
    ++uid;
    if (tmpl->ActiveSelf()) tmpl->SetActive(false);
    GameObject* item = Clone(tmpl);
    if (!item) {
        --uid;
        return nullptr;
    }
    item->GetTransform()->SetParent(GetTransform(), false);
    item->SetName(tmpl->GetName() + std::to_string(uid + 1000));
    item->SetActive(true);
    // The index advances even when a copy fails, so it can lie beyond the end; the item is then
    // appended.
    const std::size_t where = std::min(at, listItem.size());
    listItem.insert(listItem.begin() + static_cast<std::ptrdiff_t>(where), engine::Ref<RectTransform>(RectTransform::Of(item)));
    SetRepositionNow(true);
    return item;
}

GameObject* UIList::TryAddListItem() {
    GameObject* t = DefaultTemplate();
    return t ? TryAddFrom(t, t->GetName()) : nullptr;
}

GameObject* UIList::TryAddMultiItem(const std::string& templateName) {
    return TryAddFrom(GetMultiTemplateItem(templateName), templateName);
}

// Must close each series of TryAdd calls: it destroys the items beyond the last position asked for
// and starts the next series at 0. Without a TryAdd call before it, the list ends up empty.
void UIList::EndTryAddListItem() {
    Compact();
    const std::size_t from = static_cast<std::size_t>(std::max(0, m_tryAddIndex));
    while (listItem.size() > from) {
        engine::Ref<RectTransform> last = listItem.back();
        // The entry leaves the list before its object is destroyed, so nothing running during the
        // destruction finds it there.
        listItem.pop_back();
        if (last) OVObjectNameManager::DestroyImmediate(last->GetGameObject());
    }
    SetRepositionNow(true);
    m_tryAddIndex = 0;
}

void UIList::IdleItemByIndex(int index) {
    if (index < 0 || index >= GetItemCount()) return;
    engine::Ref<RectTransform> item = listItem[static_cast<std::size_t>(index)];
    if (item) {
        item->GetGameObject()->SetActive(false);
        listIdleItem.emplace_back(item->GetGameObject());
    }
    // Must happen before StopFlyIn, which activates whatever is still in listItem.
    listItem.erase(listItem.begin() + index);
    StopFlyIn();
    SetRepositionNow(true);
}

// Items are pooled while still active, and the next Update hides them. Those taken again by
// AddFrom before that are never switched off in between.
void UIList::IdleAll() {
    for (auto& item : listItem)
        if (item) listIdleItem.emplace_back(item->GetGameObject());
    listItem.clear();
    StopFlyIn();
    SetRepositionNow(true);
}

// Acts only on objects in listItem; a pooled or foreign object is neither removed nor destroyed.
void UIList::RemoveItem(GameObject* gameObject) {
    if (!gameObject) return;
    for (std::size_t i = 0; i < listItem.size(); ++i)
        if (listItem[i] && listItem[i]->GetGameObject() == gameObject) {
            listItem.erase(listItem.begin() + static_cast<std::ptrdiff_t>(i));
            OVObjectNameManager::DestroyImmediate(gameObject);
            StopFlyIn();
            SetRepositionNow(true);
            // Leaves at once, as the erase has shifted the entries the loop would visit next.
            return;
        }
}

void UIList::RemoveItemByIndex(int index) {
    if (index < 0 || index >= GetItemCount()) return;
    engine::Ref<RectTransform> item = listItem[static_cast<std::size_t>(index)];
    listItem.erase(listItem.begin() + index);
    if (item) OVObjectNameManager::DestroyImmediate(item->GetGameObject());
    StopFlyIn();
    SetRepositionNow(true);
}

void UIList::RemoveAll() {
    // Moved to a local first, so the list already reads as empty while its items are destroyed.
    std::vector<engine::Ref<RectTransform>> items = std::move(listItem);
    listItem.clear();
    for (auto& item : items)
        if (item) OVObjectNameManager::DestroyImmediate(item->GetGameObject());
    StopFlyIn();
    SetRepositionNow(true);
}

// Sends the items to a screen point and removes them when the same time has passed. RemoveAll
// takes what the list holds at that moment, so items added meanwhile go too.
void UIList::MoveThenRemoveAll(float screenX, float screenY, float seconds) {
    engine::Camera* camera = nullptr;
    if (GameObject* canvas = OVUIManager::Instance().GetCanvas(static_cast<int>(OVUIManager::CanvasType::Windows)))
        if (auto* c = canvas->GetComponent<engine::Canvas>()) camera = c->worldCamera();
    Vector2 local;
    // The tweens work in local positions, so the screen point is converted into the list's
    // rectangle once for all items.
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTrans(), {screenX, screenY}, camera, local);
    auto& tweens = engine::TweenService::Instance();
    for (auto& item : listItem)
        if (item) tweens.MoveLocal(item->GetTransform(), {local.x, local.y, 0}, seconds);
    // The list may be destroyed before the delay ends; the reference then reads null and nothing
    // is removed.
    engine::Ref<UIList> self(this);
    tweens.DelayedCall(this, seconds, [self] {
        if (UIList* l = self.Get()) l->RemoveAll();
    });
}

// Null stands for an index out of range as well as for an item that was destroyed.
GameObject* UIList::GetItemByIndex(int index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    const auto& r = listItem[static_cast<std::size_t>(index)];
    return r ? r->GetGameObject() : nullptr;
}

// Needs the exact name, unlike the pool search; the first match wins.
GameObject* UIList::GetMultiTemplateItem(const std::string& name) const {
    for (const auto& ref : MultiTemplateItem)
        if (GameObject* t = ref.Get(*this); t && t->GetName() == name) return t;
    return nullptr;
}

int UIList::IdleCount() const {
    return static_cast<int>(
        std::count_if(listIdleItem.begin(), listIdleItem.end(), [](const auto& r) { return r.Get() != nullptr; }));
}

// Reports a change of preferred size once: the new values are stored as seen, so a second call
// without another layout answers false.
bool UIList::LayoutInputsChanged() {
    const bool changed = m_SeenPreferredWidth != m_preferredWidth || m_SeenPreferredHeight != m_preferredHeight;
    m_SeenPreferredWidth = m_preferredWidth;
    m_SeenPreferredHeight = m_preferredHeight;
    return changed;
}

// ---- layout

void UIList::Reposition() {
    std::vector<RectTransform*> items;
    // Takes the children in sibling order, whether or not listItem knows them. Pooled items remain
    // children, and only hideInactive keeps them out once they are hidden.
    if (RepositionAllChildren) {
        engine::Transform* t = GetTransform();
        for (int i = 0; i < t->childCount(); ++i) {
            GameObject* child = t->GetChild(i)->GetGameObject();
            if (hideInactive && !child->ActiveSelf()) continue;
            if (auto* rt = child->GetComponent<RectTransform>()) items.push_back(rt);
        }
        // CellSnap moves nothing in ResetPosition, so sorting for it would have no effect.
        if (sorting != Sorting::None && arrangement != Arrangement::CellSnap) {
            switch (sorting) {
                case Sorting::Alphabetic:
                    std::sort(items.begin(), items.end(), [](RectTransform* a, RectTransform* b) {
                        return CompareNames(a->GetGameObject()->GetName(), b->GetGameObject()->GetName()) < 0;
                    });
                    break;
                case Sorting::Horizontal:
                    // Items at equal x can end up in any order, because std::sort is not stable.
                    std::sort(items.begin(), items.end(), [](RectTransform* a, RectTransform* b) {
                        return a->GetTransform()->localPosition().x < b->GetTransform()->localPosition().x;
                    });
                    break;
                case Sorting::Vertical:
                    std::sort(items.begin(), items.end(), [](RectTransform* a, RectTransform* b) {
                        // Local y grows upwards, so the larger value first means top to bottom.
                        return a->GetTransform()->localPosition().y > b->GetTransform()->localPosition().y;
                    });
                    break;
                case Sorting::Custom:
                    // The handler must give a strict order, negative only when the first item
                    // belongs in front, as std::sort requires.
                    if (onCustomSort)
                        std::sort(items.begin(), items.end(),
                                  [this](RectTransform* a, RectTransform* b) { return onCustomSort(a, b) < 0; });
                    else
                        Sort(items);
                    break;
                default:
                    break;
            }
        }
    } else {
        // This way uses the order of listItem and ignores the sorting setting.
        for (auto& r : listItem)
            if (r && (!hideInactive || r->GetGameObject()->ActiveSelf())) items.push_back(r.Get());
    }
    ResetPosition(items);
    if (UIFastMask* mask = m_FastMask.Get()) mask->NeedUpdateCount = UIFastMask::UPDATECOUNT;
}

void UIList::ResetPosition(const std::vector<RectTransform*>& items) {
    RectTransform* own = rectTrans();
    if (!own) return;
    // Cleared only once a rectangle exists; without one the request stays open for a later frame.
    mReposition = false;
    if (arrangement == Arrangement::CellSnap) return;
    if (arrangement == Arrangement::HorizontalAutoCellSize || arrangement == Arrangement::VerticalAutoCellSize)
        LayOutAuto(items);
    else
        LayOutFixed(items);
    // The size is set before Reverse, which mirrors the items within it.
    own->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, m_preferredWidth);
    own->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, m_preferredHeight);
    Reverse(items);
}

// Places cells of equal size. With cellWidth 100, SpaceWidth 10, maxPerLine 3 and five items in
// Horizontal, the last item has c = 1 and r = 1, so its x is 110; the three columns give a width
// of 100 * 3 + 10 * 2 = 320.
void UIList::LayOutFixed(const std::vector<RectTransform*>& items) {
    const bool centred = arrangement == Arrangement::HorizontalCenter || arrangement == Arrangement::VerticalCenter;
    const bool columns = arrangement == Arrangement::Vertical || arrangement == Arrangement::VerticalCenter;
    // Positions count from the top left corner, with y going negative downwards, or from the
    // centre for the centred arrangements.
    const Vector2 point = centred ? Vector2{0.5f, 0.5f} : Vector2{0, 1};
    const float px = cellWidth + static_cast<float>(SpaceWidth);
    const float py = cellHeight + static_cast<float>(SpaceHeight);
    const int count = static_cast<int>(items.size());
    int c = 0, r = 0, maxC = 0, maxR = 0;
    auto& tweens = engine::TweenService::Instance();
    for (int i = 0; i < count; ++i) {
        RectTransform* rt = items[static_cast<std::size_t>(i)];
        rt->SetAnchors(point, point);
        rt->SetPivot(point);
        int n = count;
        // The number of items in the current line, needed for centring. Five items at three per
        // line give 3, then 5 - 3 = 2. Without a limit everything is one line.
        if (maxPerLine > 0) n = (r + 1) * maxPerLine <= count ? maxPerLine : count - maxPerLine * r;
        const float fc = static_cast<float>(c), fr = static_cast<float>(r);
        Vector2 target;
        switch (arrangement) {
            case Arrangement::Horizontal:
                target = {px * fc, -py * fr};
                break;
            case Arrangement::Vertical:
                target = {px * fr, -py * fc};
                break;
            case Arrangement::HorizontalCenter:
                // Cells alternate left and right of the centre: -px/2, px/2, -3px/2 and so on. An
                // odd line is shifted by half a step, so three items stand at 0, px and -px.
                target = {c % 2 == 1 ? px * fc / 2 : -px * (fc + 1) / 2, -py * fr};
                if (n % 2 == 1) target.x += px / 2;
                break;
            default:  // VerticalCenter
                // The same alternation downwards: the first cell is above the centre, the second
                // below, and an odd line shifts down by half a step.
                target = {px * fr, c % 2 == 1 ? -py * fc / 2 : py * (fc + 1) / 2};
                if (n % 2 == 1) target.y -= py / 2;
                break;
        }
        target += Vector2{0, 0};  // -0 (the first line, the first cell) reads as 0
        // The first item jumps instead of gliding when it would have to move right.
        const bool glide = SmoothTime > 0 && arrangement == Arrangement::Horizontal &&
                           !(i == 0 && target.x > rt->anchoredPosition().x);
        if (glide) {
            // An earlier glide still running would pull the item towards its old target.
            tweens.KillAll(rt->GetTransform());
            tweens.MoveLocalX(rt->GetTransform(), target.x, SmoothTime);
        } else {
            rt->SetAnchoredPosition(target);
        }
        maxC = std::max(maxC, c);
        maxR = std::max(maxR, r);
        ++c;
        if (maxPerLine > 0 && c >= maxPerLine) {
            ++r;
            c = 0;
        }
    }
    // Without this exit the maxima of 0 would count as one cell, and an empty list would keep the
    // size of one.
    if (count == 0) {
        m_preferredWidth = m_preferredHeight = 0;
        return;
    }
    // In the vertical arrangements r counts along x and c along y, so the two maxima change
    // places.
    const int cols = columns ? maxR + 1 : maxC + 1;
    const int rows = columns ? maxC + 1 : maxR + 1;
    m_preferredWidth = cellWidth * static_cast<float>(cols) + static_cast<float>(SpaceWidth) * static_cast<float>(cols - 1);
    m_preferredHeight =
        cellHeight * static_cast<float>(rows) + static_cast<float>(SpaceHeight) * static_cast<float>(rows - 1);
}

// Places items by their own sizes, starting each line after the largest item of the line before.
// The pen (x, y) is the next item's top left corner, L the thickness of the current line, and W
// and H the extent reached so far.
void UIList::LayOutAuto(const std::vector<RectTransform*>& items) {
    // Each item's own size settles first.
    for (RectTransform* rt : items) {
        GameObject* go = rt->GetGameObject();
        // The sizes are read in the loop below, so the items' own layout must be done before any
        // position is computed.
        if (auto* hg = go->GetComponent<UIHeightGroup>()) hg->CalculateLayoutInputVertical();
        if (auto* vg = go->GetComponent<engine::VerticalLayoutGroup>()) vg->SetLayoutVertical();
        if (go->GetComponent<engine::ContentSizeFitter>()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    }
    const bool rows = arrangement == Arrangement::HorizontalAutoCellSize;
    float x = 0, y = 0, L = 0, W = 0, H = 0;
    const int count = static_cast<int>(items.size());
    for (int i = 1; i <= count; ++i) {
        RectTransform* rt = items[static_cast<std::size_t>(i - 1)];
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        // Adding 0.0f turns a -0 into 0.
        rt->SetAnchoredPosition({x + 0.0f, y + 0.0f});
        Vector2 s = rt->sizeDelta();
        // The preferred size replaces the rectangle's size only when the setting is on and the
        // item has a layout element.
        if (RepositionWithLayoutElement && HasLayoutElement(rt->GetGameObject()))
            s = {engine::LayoutUtility::GetPreferredWidth(rt), engine::LayoutUtility::GetPreferredHeight(rt)};
        const bool lineEnd = maxPerLine >= 1 && i % maxPerLine == 0;
        if (rows) {
            L = std::max(L, s.y);
            W = std::max(W, x + s.x);
            H = std::max(H, L - y);
            if (lineEnd) {
                if (i == count) break;
                x = 0;
                y = y - L - static_cast<float>(SpaceHeight);
                L = 0;
            } else {
                x = x + s.x + static_cast<float>(SpaceWidth);
            }
        } else {
            // For columns L is the widest item so far, and the next column starts beyond it.
            L = std::max(L, s.x);
            W = std::max(W, x + L);
            H = std::max(H, s.y - y);
            if (lineEnd) {
                if (i == count) break;
                y = 0;
                x = x + L + static_cast<float>(SpaceWidth);
                L = 0;
            } else {
                y = y - s.y - static_cast<float>(SpaceHeight);
            }
        }
    }
    m_preferredWidth = W;
    m_preferredHeight = H;
}

// Mirrors the finished positions within the list's size. At a width of 320 with cells of 100, x
// values of 0, 110 and 220 become 220, 110 and 0. At a height of 200 with cells of 40, y = 0
// becomes -160.
void UIList::Reverse(const std::vector<RectTransform*>& items) {
    if (!PerLineReverse && !PerColReverse) return;
    const Vector2 size = rectTrans()->sizeDelta();
    const float W = size.x, H = size.y;
    const bool autoSize =
        arrangement == Arrangement::HorizontalAutoCellSize || arrangement == Arrangement::VerticalAutoCellSize;
    // Which coordinate each reversal mirrors: rows (y) or columns (x).
    const bool lineIsY = arrangement == Arrangement::Horizontal || arrangement == Arrangement::HorizontalCenter ||
                         arrangement == Arrangement::HorizontalAutoCellSize;
    // The first pass reverses the order of the lines, the second the order within them. Each reads
    // the current position, so both together combine.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0 ? !PerLineReverse : !PerColReverse) continue;
        const bool mirrorY = pass == 0 ? lineIsY : !lineIsY;
        for (RectTransform* rt : items) {
            Vector2 p = rt->anchoredPosition();
            const float w = autoSize ? rt->sizeDelta().x : cellWidth;
            const float h = autoSize ? rt->sizeDelta().y : cellHeight;
            if (mirrorY)
                p.y = h - H - p.y;
            else
                p.x = W - p.x - w;
            rt->SetAnchoredPosition(p);
        }
    }
}

// ---- per-frame step and fly-in

void UIList::Update() {
    if (mReposition) {
        Reposition();
        // Done after Reposition, when the list already has its new size.
        if (RectTransform* rt = rectTrans()) rt->GetTransform()->MarkLayoutDirty();
    }
    // The list switches itself off when no fly-in runs or all items are revealed; a layout element
    // stays on. The rest of this call still runs, and SetRepositionNow or FlyIn switches it on
    // again.
    if (!IsLayoutElement && (m_fStarTime == 0 || m_iFlyIndex == GetItemCount())) SetEnabled(false);
    // Hides the items that IdleAll pooled while they were active.
    for (auto& idle : listIdleItem)
        if (idle && idle->ActiveSelf()) idle->SetActive(false);
    StepFlyIn();
}

void UIList::FlyIn(const std::string& strAction, const std::string& strEffect, float cd) {
    // The layout must come before the items are hidden, because with hideInactive hidden items get
    // no position.
    Reposition();
    FlyInAction = strAction;
    FlyInEffectObj = strEffect;
    FlyInCD = cd;
    m_fStarTime = engine::Time::time();
    m_iFlyIndex = 0;
    for (auto& item : listItem)
        if (item) item->GetGameObject()->SetActive(false);
    SetEnabled(true);
}

void UIList::StepFlyIn() {
    if (m_fStarTime <= 0) return;
    const float elapsed = engine::Time::time() - m_fStarTime;
    const int count = GetItemCount();
    int a = m_iFlyIndex;
    for (; a < count; ++a) {
        if (!(elapsed > FlyInCD * static_cast<float>(a))) break;
        RevealFlyItem(a);
    }
    m_iFlyIndex = a;
}

void UIList::RevealFlyItem(int index) {
    GameObject* item = GetItemByIndex(index);
    // A destroyed item is passed over but still uses up its turn.
    if (!item) return;
    item->SetActive(true);
    if (auto* anim = item->GetComponent<engine::Animation>()) anim->Play(FlyInAction);
    if (auto* animator = item->GetComponent<engine::Animator>()) animator->Play(FlyInAction, 0, 0);
    // The effect is optional: an empty name or a child that is not found leaves just the item's
    // own animation.
    if (FlyInEffectObj.empty()) return;
    engine::Transform* effect = item->GetTransform()->Find(FlyInEffectObj);
    if (!effect) return;
    effect->GetGameObject()->SetActive(true);
    if (OVUIObject* node = OVUIObject::GetOVUIObject(effect)) {
        node->ReplayParticle();
        node->PlayAnimator(FlyInAction, 0, 0);
        node->PlayAnimation(FlyInAction, 0);
    }
}

// Ends a fly-in with each item visible and its effect hidden. The start time doubles as the
// running flag and stays set after the last reveal, so the first change to the list afterwards
// still does this clean-up once.
void UIList::StopFlyIn() {
    if (m_fStarTime == 0) return;
    m_fStarTime = 0;
    m_iFlyIndex = 0;
    for (auto& r : listItem) {
        if (!r) continue;
        GameObject* item = r->GetGameObject();
        item->SetActive(true);
        if (auto* anim = item->GetComponent<engine::Animation>()) anim->Stop();
        if (!FlyInEffectObj.empty())
            if (engine::Transform* effect = item->GetTransform()->Find(FlyInEffectObj))
                effect->GetGameObject()->SetActive(false);
    }
}

// ---- scrolling

void UIList::ScrollToBottom(float seconds) {
    // The search starts at the parent, so a scroll rectangle on the list itself is not taken.
    engine::Transform* parent = GetTransform()->parent();
    auto* scroll = parent ? parent->GetGameObject()->GetComponentInParent<engine::ScrollRect>(true) : nullptr;
    auto* viewRect = scroll ? scroll->GetComponent<RectTransform>() : nullptr;
    const float viewHeight = viewRect ? viewRect->sizeDelta().y : 0;
    RectTransform* own = rectTrans();
    if (!own) return;
    const float height = own->sizeDelta().y;
    // A list 900 high in a view of 600 moves to a local y of 300; one that fits is left where it
    // is. Without a scroll rectangle the view counts as 0 high.
    if (viewHeight < height) engine::TweenService::Instance().MoveLocalY(GetTransform(), height - viewHeight, seconds);
}

// A positive dir goes towards the start of the list, a negative one towards its end. Without a
// loop scroller there is no limit to check.
bool UIList::CanScrollToNext(int dir) {
    UILoopScrollRect* loop = m_Loop.Get();
    if (!loop) return true;
    RectTransform* own = rectTrans();
    if (!own) return false;
    // The start is reached when the first item is loaded and the list has no more than one unit
    // left to move right.
    if (dir > 0 && loop->itemTypeStart == 0 && own->anchoredPosition().x >= -1) return false;
    if (!m_ViewRect) m_ViewRect = engine::Ref<RectTransform>(loop->viewRect());
    if (dir >= 0) return true;
    RectTransform* view = m_ViewRect.Get();
    if (!view) return true;
    const bool atEnd = loop->itemTypeEnd == loop->totalCount();
    const float listMid = own->anchoredPosition().x + own->sizeDelta().x / 2;
    const float viewW = view->sizeDelta().x;
    const float viewMid = view->anchoredPosition().x + viewW / 2;
    // The part of the view left over by whole cells: a view of 350 with cells of 100 leaves 50, so
    // the middles are compared with a margin of 50. The check for 0 avoids NaN from fmod.
    const float rest = cellWidth != 0 ? std::fmod(viewW, cellWidth) : 0;
    return !(atEnd && listMid <= viewMid + cellWidth - rest);
}

// Moves by one cell, or to the nearest boundary in that direction if the list stands between two.
// A call during a running scroll is ignored.
void UIList::ScrollToNextItem(int dir) {
    if (m_AutoScroll || !CanScrollToNext(dir)) return;
    RectTransform* own = rectTrans();
    if (!own || cellWidth == 0) return;
    // How far the list is past a cell boundary. For x = -230 and cells of 100 it is 30: dir -1
    // gives an offset of -70 to reach -300, dir 1 gives 30 to reach -200.
    const float a = std::fmod(std::fabs(own->anchoredPosition().x), cellWidth);
    float offset;
    if (cellWidth - a < AutoScrollOffsetDelta || a < AutoScrollOffsetDelta)
        offset = cellWidth * static_cast<float>(dir);
    else
        offset = dir <= 0 ? a - cellWidth : (dir >= 1 ? a : 0);
    // For example dir 0 with the list already on a boundary.
    if (offset == 0) return;
    m_AutoScrollOffsetX = offset;
    m_AutoScroll = true;
    StartCoroutine(AutoScrollRoutine());
}

// Steps until AutoScrollStep answers false. Clearing the flag is what lets ScrollToNextItem start
// again, and the layout is redone once the list stands still.
engine::Routine UIList::AutoScrollRoutine() {
    const engine::WaitWhile stepping{[this] { return AutoScrollStep(); }};
    co_await stepping;
    m_AutoScroll = false;
    Reposition();
}

// Moves by a fixed amount and ends with the exact remainder, so the list does not overshoot. If
// the delta were 20, an offset of -70 would take three steps of -20 and a last one of -10. A lost
// rectangle also ends the scroll.
bool UIList::AutoScrollStep() {
    RectTransform* own = rectTrans();
    if (!own) return false;
    Vector2 p = own->anchoredPosition();
    if (std::fabs(m_AutoScrollOffsetX) < AutoScrollOffsetDelta) {
        p.x += m_AutoScrollOffsetX;
        m_AutoScrollOffsetX = 0;
        own->SetAnchoredPosition(p);
        return false;
    }
    const float step = m_AutoScrollOffsetX > 0 ? AutoScrollOffsetDelta : -AutoScrollOffsetDelta;
    p.x += step;
    m_AutoScrollOffsetX -= step;
    own->SetAnchoredPosition(p);
    return true;
}
