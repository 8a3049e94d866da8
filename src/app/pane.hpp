#pragma once

// The four panes, the six routes of the tab bar and the Context tabs, with the byte values that
// actions, hit targets and the palette carry.

#include <cstdint>

namespace ovix::app {

enum class Pane : std::uint8_t { Changes = 0, Preview = 1, History = 2, Context = 3 };
inline constexpr std::uint8_t kPaneCount = 4;

enum class Route : std::uint8_t { Changes = 0, History = 1, Branches = 2, Tags = 3, Remotes = 4, Stashes = 5 };
inline constexpr std::uint8_t kRouteCount = 6;

enum class ContextTab : std::uint8_t { Branches = 0, Tags = 1, Remotes = 2, Stashes = 3 };
inline constexpr std::uint8_t kContextTabCount = 4;
// The tab byte of an action that names no tab.
inline constexpr std::uint8_t kNoContextTab = 255;

// Which pane's selection the Preview shows.
enum class PreviewSource : std::uint8_t { Changes = 0, History = 1, Context = 2 };

// The Context routes follow the tabs in order.
constexpr Route context_route(ContextTab tab) { return static_cast<Route>(static_cast<std::uint8_t>(tab) + 2); }

}  // namespace ovix::app
