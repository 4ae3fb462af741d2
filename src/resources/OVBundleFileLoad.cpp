/*
 * Clears the previous result, starts one bundle load, turns a throw into error text, then awaits
 * the request.
 */
#include "resources/OVBundleFileLoad.h"

#include <exception>

engine::Routine OVBundleFileLoad::Run(std::string path) {
    m_Request.reset();
    m_Error.clear();
    try {
        m_Request = engine::AssetBundle::LoadFromFileAsync(path);
    } catch (const std::exception& e) {
        m_Request.reset();
        m_Error = e.what();
    }
    if (m_Request) co_await m_Request;
}
