#include "ui/widgets/UIWidgetKinds.h"

#include <algorithm>
#include <cmath>

#include "core/OVLogManager.h"
#include "engine/assets/PngTexture.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextGenerator.h"
#include "resources/OVAssetsManager.h"

