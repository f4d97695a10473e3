// A private temporary directory (mode 0700) with files only its owner reads.
#pragma once

#include <string>

namespace pc {

// Where a private directory goes when TMPDIR is unset or unusable: /tmp, or
// what a test gives.
void ResetPrivateDirectories(const std::string& fallback = "/tmp");

// A new directory under $TMPDIR, else (unset, or no directory can be made
// there: missing, a plain file, not ours to write) under the fallback; empty
// when neither takes one.
std::string MakePrivateDirectory(const std::string& prefix);
// Creates a new file (it must not exist; mode 0600) holding `text`.
bool WritePrivateFile(const std::string& path, const std::string& text);
// Removes a file, or an empty directory, where it is still there.
void RemovePath(const std::string& path);

}  // namespace pc
