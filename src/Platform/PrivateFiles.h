#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace plx::Platform {

// The value of the environment variable `name` when it is an absolute path, else empty.
std::filesystem::path AbsolutePathFromEnv(const char* name);

// The user's private folder `name` for caches, made when missing: in $XDG_CACHE_HOME, else
// in $HOME/.cache (each taken only when absolute, and made with mode 0700 when missing),
// else, or when that cannot be made, "<name>-<user id>" in the temporary folder. The
// folder itself goes through EnsurePrivateFolder. Raises when no such folder can be made.
std::filesystem::path MakeUserCacheFolder(std::string_view name);

// Makes `folder` a folder that only the current user can reach: it is created with mode
// 0700 when missing (its parent must exist); an existing one must be a real folder (not a
// symbolic link) owned by the current user and loses any group and other permissions.
// Raises plx::Common::Exception when the folder cannot be made or is not the user's own.
void EnsurePrivateFolder(const std::filesystem::path& folder);

// Opens `path` with the open(2) `flags` (O_CLOEXEC and O_NOFOLLOW added), creating it with
// mode 0600 where the flags ask: a symbolic link as the last component is refused with
// ELOOP instead of followed. Returns the descriptor, or -1 with errno set.
int OpenNoFollow(const std::filesystem::path& path, int flags);

// Reads the whole file at `path` (opened as by OpenNoFollow) into `content`. Returns 0, or
// the errno of the failure (ENOENT when there is no such file, ELOOP for a symbolic link).
int ReadFileNoFollow(const std::filesystem::path& path, std::string& content);

// Replaces the file at `path` (opened as by OpenNoFollow, created with mode 0600) by
// `content`. Returns 0, or the errno of the failure; a short write counts as ENOSPC.
int WriteFileNoFollow(const std::filesystem::path& path, std::string_view content);

} // namespace plx::Platform
