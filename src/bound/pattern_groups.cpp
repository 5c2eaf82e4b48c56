// The instance's items grouped into shapes and its bins into types.
#include "bound/pattern_groups.hpp"

#include <map>
#include <utility>

// Numbers the groups in order of first appearance, each map turning a pair of demands or
// capacities into its index in the vector. On false, g may be only partly filled.
bool group_instance(const instance& inst, pattern_groups& g) {
    g = pattern_groups{};
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> shape_at;
    g.shape_of_item.assign(static_cast<std::size_t>(inst.item_count), no_shape);
    for (std::int64_t j = 1; j <= inst.item_count; ++j) {
        const item_record d = item_at(inst, j);
        if (d.demand1 < 0 || d.demand2 < 0) return false;
        // Such an item keeps the no_shape assigned above and enters no count.
        if (d.demand1 == 0 && d.demand2 == 0) continue;
        // The size before the push is the new shape's index, and a known pair keeps its own:
        // demands (3,5), (2,2), (3,5) give shapes 0, 1, 0 with counts 2 and 1.
        auto found = shape_at.emplace(std::make_pair(d.demand1, d.demand2), g.shapes.size());
        if (found.second) g.shapes.push_back({d.demand1, d.demand2, 0});
        ++g.shapes[found.first->second].count;
        g.shape_of_item[j - 1] = found.first->second;
    }
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> type_at;
    g.type_of_bin.assign(static_cast<std::size_t>(inst.bin_count), 0);
    for (std::int64_t i = 1; i <= inst.bin_count; ++i) {
        const bin_record c = bin_at(inst, i);
        if (c.capacity1 < 0 || c.capacity2 < 0) return false;
        auto found = type_at.emplace(std::make_pair(c.capacity1, c.capacity2), g.types.size());
        if (found.second) g.types.push_back({c.capacity1, c.capacity2});
        g.type_of_bin[i - 1] = found.first->second;
    }
    // Shapes are also empty where every item has zero demand.
    if (g.shapes.empty() || g.types.empty() || g.types.size() > max_types) return false;
    g.bins_of_type.assign(g.types.size(), 0);
    for (std::size_t t : g.type_of_bin) ++g.bins_of_type[t];
    return true;
}
