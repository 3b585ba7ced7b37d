#include "issue/volume_tree.h"

#include <map>
#include <utility>

#include "common/format.h"
#include "session/session.h"

namespace ogl {

// ---- the tree ---------------------------------------------------------------

VolumeTree::NodeId VolumeTree::add_top(std::size_t row, std::string group) {
    nodes_.push_back(Node{row, std::move(group), 0, {}});
    top_.push_back(nodes_.size() - 1);
    return nodes_.size() - 1;
}

VolumeTree::NodeId VolumeTree::add_child(NodeId parent, std::size_t row, std::string group) {
    const int level = nodes_.at(parent).level + 1;
    nodes_.push_back(Node{row, std::move(group), level, {}});
    const NodeId id = nodes_.size() - 1;
    nodes_[parent].children.push_back(id);
    return id;
}

void VolumeTree::walk_from(NodeId id, const std::function<void(const Node&)>& visit) const {
    visit(nodes_[id]);
    for (NodeId child : nodes_[id].children) walk_from(child, visit);
}

void VolumeTree::walk(const std::function<void(const Node&)>& visit) const {
    for (NodeId id : top_) walk_from(id, visit);
}

std::string VolumeTree::dump() const {
    std::string out;
    walk([&](const Node& n) {
        out += std::to_string(n.row);
        if (!n.group.empty()) out += "_" + n.group;
        out += "@" + std::to_string(n.level) + "\n";
    });
    return out;
}

// ---- matching a rubric path -------------------------------------------------

RubrikMatch Match_Rubrik(std::string_view rubrics, std::string_view name) {
    RubrikMatch m;
    if (rubrics == name) {
        m.found = true;
        m.position = 1;
        return m;
    }
    if (rubrics.find('|') == std::string_view::npos) return m;

    // " | " and a bare "|" separate alike; a blank on one side only stays in
    // the part.
    std::string path;
    path.reserve(rubrics.size());
    for (std::size_t i = 0; i < rubrics.size();) {
        if (rubrics.compare(i, 3, " | ") == 0) {
            path += '|';
            i += 3;
        } else {
            path += rubrics[i++];
        }
    }
    int j = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = path.find('|', start);
        const std::string_view part = std::string_view(path).substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        ++j;
        if (part == name) {
            m.found = true;
            m.position = j;
        } else {
            m.rest = m.rest.empty() ? std::string(part) : Format("%s | %s", {m.rest, part});
        }
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return m;
}

// ---- building ---------------------------------------------------------------

namespace {

constexpr const char* kMainMarker = "а";
constexpr const char* kSubMarker = "д";

bool starts_with_marker(const std::string& link, const char* marker) {
    return !link.empty() && link[0] == marker[0];
}

// The placement flags of one build. Positions 0 to 5 live in the rows'
// `placed` flags; a rubric path may hold more rubrics than that, and the
// positions above 5 are kept here, so that a sixth or later composite rubric
// of a path is placed exactly like the first five.
class Placement {
public:
    explicit Placement(std::vector<TMyContent>& rows) : rows_(rows) {}
    bool get(std::size_t row, int position) const {
        if (position >= 0 && position < static_cast<int>(std::tuple_size_v<decltype(TMyContent::placed)>))
            return rows_[row].placed[static_cast<std::size_t>(position)];
        return extra_.count({row, position}) != 0;
    }
    void set(std::size_t row, int position) {
        if (position >= 0 && position < static_cast<int>(std::tuple_size_v<decltype(TMyContent::placed)>))
            rows_[row].placed[static_cast<std::size_t>(position)] = true;
        else
            extra_[{row, position}] = true;
    }

private:
    std::vector<TMyContent>& rows_;
    std::map<std::pair<std::size_t, int>, bool> extra_;
};

void report(Session& session, const TMyContent& row, const char* tmpl, const std::string& mark) {
    session.Add_Error(row.year, row.number, row.page,
                      Format(tmpl, {mark, row.rubric, row.author, row.title, row.link}));
}

void attach_subarticles(Session& session, VolumeTree& tree, Placement& placed, VolumeTree::NodeId node,
                        const std::string& link) {
    auto& rows = session.volume_content;
    const std::string sub = kSubMarker + link.substr(link.empty() ? 0 : 1);
    bool found_sub = false;
    int uses = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k].link == link) ++uses;
        if (rows[k].link == sub) {
            tree.add_child(node, k);
            placed.set(k, 0);
            found_sub = true;
        }
    }
    const TMyContent& main = rows[tree.node(node).row];
    if (!found_sub) report(session, main, "Не найдено ни одной подвёрстки (%s) для [%s %s %s] (%s)", sub);
    if (uses != 1) report(session, main, "Главная статья имеет уже использованный номер связи %s [%s %s %s] (%s)", link);
}

void add_rubrik_group(Session& session, VolumeTree& tree, Placement& placed, VolumeTree::NodeId node,
                      const std::string& name) {
    auto& rows = session.volume_content;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const RubrikMatch m = Match_Rubrik(rows[k].rubric, name);
        if (!m.found) continue;
        const VolumeTree::NodeId child = tree.add_child(node, k, name);
        placed.set(k, m.position);
        if (starts_with_marker(rows[k].link, kMainMarker))
            attach_subarticles(session, tree, placed, child, rows[k].link);
    }
}

}  // namespace

VolumeTree Build_Volume_Tree(Session& session) {
    VolumeTree tree;
    auto& rows = session.volume_content;
    Placement placed(rows);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool is_main = starts_with_marker(rows[i].link, kMainMarker);
        const bool is_sub = starts_with_marker(rows[i].link, kSubMarker);

        // Every composite rubric of the row that no earlier row has placed
        // opens its group here, at its first row, in list order. (Searching
        // only once would leave the row's second composite rubric without a
        // group, or open it at a later row.)
        bool matched = false;
        while (true) {
            int position = 0;
            std::string group;
            for (const std::string& name : session.composite_rubriks) {
                // An empty cell of "Сборные рубрики" names no rubric: it would
                // gather every row without a rubric under an unrelated article.
                if (name.empty()) continue;
                const RubrikMatch m = Match_Rubrik(rows[i].rubric, name);
                if (!m.found) continue;
                matched = true;
                if (!placed.get(i, m.position)) {
                    position = m.position;
                    group = name;
                    break;
                }
            }
            if (position == 0) break;
            const VolumeTree::NodeId node = tree.add_top(i, group);
            add_rubrik_group(session, tree, placed, node, group);
        }

        if (!matched && !placed.get(i, 1) && !placed.get(i, 0) && !is_sub) {
            const VolumeTree::NodeId node = tree.add_top(i);
            placed.set(i, 1);
            if (is_main) attach_subarticles(session, tree, placed, node, rows[i].link);
        }
    }

    for (const TMyContent& row : rows) {
        if (starts_with_marker(row.link, kSubMarker) && !row.placed[0])
            report(session, row, "Нет главной статьи (%s) для подвёрстки [%s %s %s] (%s)",
                   kMainMarker + row.link.substr(1));
    }
    return tree;
}

}  // namespace ogl
