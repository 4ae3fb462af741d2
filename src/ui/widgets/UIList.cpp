#include "ui/widgets/UIList.h"

void UIList::SetLoopData(engine::GameObject* item, int index) {
    if (onLoopSetData) onLoopSetData(item, index);
}
