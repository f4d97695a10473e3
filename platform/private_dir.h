// A private temporary directory (mode 0700) with files only its owner reads.
#pragma once

#include <string>

namespace pc {

// A new directory under $TMPDIR (else /tmp); empty when it cannot be made.
std::string MakePrivateDirectory(const std::string& prefix);
// Creates a new file (it must not exist; mode 0600) holding `text`.
bool WritePrivateFile(const std::string& path, const std::string& text);
// Removes a file, or an empty directory, where it is still there.
void RemovePath(const std::string& path);

}  // namespace pc
