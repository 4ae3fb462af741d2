#pragma once
// The fake screen's root: binds the raw image that shows the still of the 3D view, the child
// "rawimage" of the root, when the root starts. A missing node leaves the field empty.

#include "engine/core/Ref.h"
#include "engine/ui/RawImage.h"
#include "ui/OVMonoDlg.h"

class Monouifakescreen : public OVMonoDlg {
public:
    void RegisterUI() override;

    engine::Ref<engine::RawImage> rawimage;
};
