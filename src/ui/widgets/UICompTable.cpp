/*
 * Keeps an ordered list of entries and, beside it, a map from name to position. Both ways of
 * adding lower m_built, so the map is made again on the next look-up by name. A node is resolved
 * from this component at look-up, not when its entry is added. RegisterType supplies the functions
 * that read the list from JSON and write it back.
 */
#include "ui/widgets/UICompTable.h"

#include "engine/assets/ComponentRegistry.h"

engine::RectTransform* UICompTable::GetCompByName(std::string_view name) {
    const std::size_t nul = name.find('\0');
    if (nul != std::string_view::npos) name = name.substr(0, nul);
    if (!m_built) {
        m_byName.clear();
        // The map holds positions, not pointers, because the vector may move its entries as it
        // grows.
        for (std::size_t i = 0; i < m_comps.size(); ++i) m_byName.emplace(m_comps[i].name, i);  // first wins
        m_built = true;
    }
    auto it = m_byName.find(std::string(name));
    return it == m_byName.end() ? nullptr : m_comps[it->second].comp.Get(*this);
}

engine::RectTransform* UICompTable::GetCompByIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_comps.size()) return nullptr;
    return m_comps[static_cast<std::size_t>(index)].comp.Get(*this);
}

void UICompTable::Add(std::string name, engine::RectTransform* comp) {
    Entry e{std::move(name), {}};
    e.comp.Set(comp);
    m_comps.push_back(std::move(e));
    m_built = false;
}

void UICompTable::AddPath(std::string name, std::string path) {
    Entry e{std::move(name), {}};
    e.comp.SetPath(std::move(path));
    m_comps.push_back(std::move(e));
    m_built = false;
}

void UICompTable::RegisterType() {
    engine::ComponentRegistry::Register<UICompTable>(
        TypeName,
        [](UICompTable& c, const nlohmann::json& f, const engine::ComponentContext&) {
            auto it = f.find("comps");
            // A missing or malformed list leaves the table as it is.
            if (it == f.end() || !it->is_array()) return;
            for (const auto& e : *it) {
                if (!e.is_object()) continue;
                const auto name = e.find("name");
                const auto path = e.find("path");
                // An entry without a string name is dropped, so those after it move down one
                // index.
                if (name == e.end() || !name->is_string()) continue;
                // An entry with a name but no path is still added, without a node, which keeps the
                // indexes of later entries in step with the list.
                if (path != e.end() && path->is_string())
                    c.AddPath(name->get<std::string>(), path->get<std::string>());
                else
                    c.Add(name->get<std::string>(), nullptr);
            }
        },
        [](const UICompTable& c) {
            nlohmann::json comps = nlohmann::json::array();
            // List order is kept and duplicates are written too, since look-ups by index and the
            // first-wins rule depend on both.
            for (const Entry& e : c.m_comps) comps.push_back({{"name", e.name}, {"path", e.comp.ToJson(c)}});
            return nlohmann::json{{"comps", comps}};
        });
}
