/*
 * Awake picks the records that fit the device, and SetConfig writes each one whole onto the
 * rectangle.
 */
#include "ui/widgets/UIDeviceOffset.h"

#include <algorithm>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

void UIDeviceOffset::SetConfig(const UIDeviceOffsetConfig& c) {
    engine::RectTransform* rt = engine::RectTransform::Of(GetGameObject());
    if (!rt) return;
    rt->SetAnchorMin(c.anchorMin);
    rt->SetAnchorMax(c.anchorMax);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition({c.position.x, c.position.y});
    // The anchored position carries only x and y. The local position is read after it was set, so
    // that writing z back keeps them.
    engine::Vector3 local = GetTransform()->localPosition();
    local.z = c.position.z;
    GetTransform()->SetLocalPosition(local);
    // With both anchors at one point, left -50 and right 150 give a width of 200, whatever
    // sizeDelta held.
    rt->SetOffsetMin({c.left, c.bottom});
    rt->SetOffsetMax({c.right, c.top});
}

void UIDeviceOffset::Awake() {
    if (OffsetConfigs.empty()) return;
    const std::string model = engine::SystemInfo::deviceModel();
    for (const UIDeviceOffsetConfig& c : OffsetConfigs) {
        // An empty model list matches nothing, which leaves the record to the notch test.
        const bool matched = std::find(c.deviceModelName.begin(), c.deviceModelName.end(), model) !=
                             c.deviceModelName.end();
        if (matched)
            SetConfig(c);
        else if (c.isNotchWork && engine::PlayerPrefs::GetString(NotchKey) == "true")
            SetConfig(c);
    }
}
