// The structure tree of one issue: composite rubrics, main articles and their
// sub-articles, built from session.volume_content.
//
// Node texts name rows of volume_content (0-based, decimal):
//   "i"     level 0   row i as an article of its own
//   "i_c"   level 0   the entry of composite rubric c, at its first row i
//   "k_c"   level 1   row k as a member of composite rubric c
//   "k"     level 1-2 row k as a sub-article of its parent's main article
// Only the first "_" separates the row from the rubric name.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ogl {

struct Session;

// A plain tree kept in insertion order: a node added to a parent becomes its
// last child, a node added at the top the last top-level node.
class VolumeTree {
public:
    using NodeId = std::size_t;

    struct Node {
        std::string text;
        int level = 0;
        std::vector<NodeId> children;
    };

    void clear() { nodes_.clear(); top_.clear(); }
    NodeId add_top(std::string text);
    NodeId add_child(NodeId parent, std::string text);

    bool empty() const { return nodes_.empty(); }
    std::size_t size() const { return nodes_.size(); }
    const Node& node(NodeId id) const { return nodes_[id]; }
    const std::vector<NodeId>& top_level() const { return top_; }

    // Visits every node in pre-order: a node, then its children in order.
    void walk(const std::function<void(const Node&)>& visit) const;
    // "text@level" of every node in pre-order, one per line ("0@0\n3_Разное@1\n");
    // a compact picture of the tree for tests and debugging.
    std::string dump() const;

private:
    void walk_from(NodeId id, const std::function<void(const Node&)>& visit) const;
    std::vector<Node> nodes_;
    std::vector<NodeId> top_;
};

// The row number and composite rubric name of a node text: the number before
// the first "_" (the whole text without one) and the text after it. A text
// that holds no valid number gives row -1.
struct NodeRef {
    int row = -1;
    std::string group;
};
NodeRef parse_node_text(std::string_view text);

// Whether `name` is one of the rubrics of the path `rubrics`, and at which
// 1-based position (the last equal part wins). Called for every row and
// composite rubric, so it allocates nothing.
struct RubrikMatch {
    bool found = false;
    int position = 0;
};
RubrikMatch Match_Rubrik(std::string_view rubrics, std::string_view name);

// The parts of the path `rubrics` other than `name`, joined by " | "; empty
// when the path is `name` itself or has a single part.
std::string Rubrik_Rest(std::string_view rubrics, std::string_view name);

// Adds under `node` every row of the issue whose rubric path holds the
// composite rubric `name`, marking that rubric of the row as placed, with the
// sub-articles of main articles.
void Add_Rubrik_Group(Session& session, VolumeTree& tree, VolumeTree::NodeId node, const std::string& name);

// Adds under `node` every row whose link mark is the partner ("д...") of the
// main mark `link`, and reports a main article without sub-articles or with a
// link number used by another main article.
void Attach_Subarticles(Session& session, VolumeTree& tree, VolumeTree::NodeId node, const std::string& link);

// Builds the tree of the issue in session.volume_content (whose flags must be
// fresh from Load_Volume) with session.composite_rubriks, sets the placement
// flags and reports broken link marks to the error log.
VolumeTree Build_Volume_Tree(Session& session);

}  // namespace ogl
