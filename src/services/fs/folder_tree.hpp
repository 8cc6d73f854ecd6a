#pragma once
// Folder trees worked through descriptors: listing, removing and making them. Each step is taken
// relative to the folder held above it, so a name swapped for a link while the walk runs is
// never taken for the folder that was there.
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/unique_fd.hpp"
#include "services/fs/fs_ops.hpp"
#include "services/paths/held_path.hpp"
#include "services/paths/path_scope.hpp"

namespace quillory::fs_api {

// Lists the open folder `folder`, whose path as the page named it is `path`; `recursive` lists
// the folders inside as well, links to folders included, except a link back to a folder the
// listing is already inside of. Entries whose metadata cannot be read (a dangling link) are left
// out.
Result<std::vector<DiskEntry>> list_folder_tree(UniqueFd folder, const std::string& path, bool recursive);

// Removes the folder `entry` names and everything in it. A link, there or anywhere below, goes
// as a link: what it points to stays.
Result<Unit> remove_folder_tree(const HeldEntry& entry);

// Creates the folder `path` and every missing folder above it, when `scope` permits `path` by
// name and the folders to be made where they really are. A folder that already exists is no
// failure. A refusal is the path-not-allowed error for `path`.
Result<Unit> create_folder_tree(const PathScope& scope, const std::string& path);

}  // namespace quillory::fs_api
