#include "platform/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <map>

#include "platform/dos.h"

namespace pc::drives {
namespace {

struct DriveAnswer {
  int kind;
  std::int64_t free_bytes;
};

struct DrivesState {
  std::map<std::string, DriveAnswer> set;
};

DrivesState& State() {
  static DrivesState state;
  return state;
}

const DriveAnswer* SetAnswer(const std::string& directory) {
  auto it = State().set.find(directory);
  return it == State().set.end() ? nullptr : &it->second;
}

// File-system magic numbers of the network and optical kinds.
bool NetworkFileSystem(long type) {
  switch (static_cast<unsigned long>(type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x01021997:  // 9P
    case 0x5346414F:  // AFS
    case 0x00C36400:  // Ceph
    case 0x564C:      // NCP
      return true;
    default: return false;
  }
}

bool OpticalFileSystem(long type) { return type == 0x9660 || type == 0x15013346; }  // ISO 9660, UDF

// The first character of a small system file; 0 when it cannot be read.
// (Plain reads: the file streams would bring the whole locale machinery into
// a program that has no other use for it.)
char FirstChar(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char c = 0;
  if (read(fd, &c, 1) != 1) c = 0;
  close(fd);
  return c;
}

// The block device's "removable" flag, or its whole disk's for a partition.
bool RemovableDevice(dev_t device) {
  std::string base = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  for (const char* file : {"/removable", "/../removable"}) {
    if (char flag = FirstChar(base + file)) return flag == '1';
  }
  return false;
}

}  // namespace

int DriveKind(const std::string& directory) {
  if (const DriveAnswer* answer = SetAnswer(directory)) return answer->kind;
  struct statfs fs {};
  if (statfs(directory.c_str(), &fs) == 0) {
    if (NetworkFileSystem(fs.f_type)) return kNetwork;
    if (OpticalFileSystem(fs.f_type)) return kOptical;
  }
  struct stat st {};
  if (stat(directory.c_str(), &st) == 0 && RemovableDevice(st.st_dev)) return kFloppy;
  return kFixed;
}

std::int64_t DriveFree(const std::string& directory) {
  const DriveAnswer* answer = SetAnswer(directory);
  if (answer != nullptr && answer->free_bytes >= 0) return answer->free_bytes;
  return dos::DiskFree(directory);
}

void SetDrive(const std::string& directory, int kind, std::int64_t free_bytes) {
  State().set[directory] = DriveAnswer{kind, free_bytes};
}

void ResetDrives() { State() = DrivesState{}; }

}  // namespace pc::drives
