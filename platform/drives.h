// What kind of drive holds a directory, and how much room it has. A drive
// letter means nothing on Unix: the drive is the file system of the
// directory, and its kind comes from the device under it.
#pragma once

#include <cstdint>
#include <string>

namespace pc::drives {

// Drive kinds, as the launcher classifies them.
constexpr int kFloppy = 1;    // a removable block device
constexpr int kFixed = 9;     // anything else
constexpr int kNetwork = 11;  // a network file system
constexpr int kOptical = 12;  // a CD or DVD drive

int DriveKind(const std::string& directory);
// Free bytes for an unprivileged writer; -1 when the directory is not there.
std::int64_t DriveFree(const std::string& directory);

// For tests: answers for one directory, instead of asking the system
// (free_bytes < 0: the system's answer is kept).
void SetDrive(const std::string& directory, int kind, std::int64_t free_bytes);
// Forgets every answer set (at boot).
void ResetDrives();

}  // namespace pc::drives
