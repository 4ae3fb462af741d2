/*
 * Readies the node's image and UI object, then hands the icon's name to the UI object.
 */
#include "ui/widgets/UIIconLoader.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "ui/OVUIObject.h"

void UIIconLoader::Start() {
    if (!m_image.Get()) m_image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
    // Start itself does not switch the image on again.
    if (engine::Image* image = m_image.Get(); image && !image->sprite()) image->SetEnabled(false);
    OVUIObject* ui = GetComponent<OVUIObject>();
    if (!ui) ui = GetGameObject()->AddComponent<OVUIObject>();
    m_uiobject = engine::Ref<OVUIObject>(ui);
    ui->SetSprite(uiiconfile);
}
