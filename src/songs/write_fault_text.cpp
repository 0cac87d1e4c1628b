/*
 * Builds a message of three lines: the caller's opening, the file's path, then a prefix with the
 * reason. The reason comes from the fault where that alone explains the failure, and otherwise
 * from the errno value kept in the result.
 */
#include "songs/write_fault_text.h"

#include "res/texts.h"

#include <cerrno>
#include <cstring>

namespace {

const char* SystemReason(int error) {
    switch (error) {
    case ENOSPC:
        return Texts::ReasonDiskFull;
    case EFBIG:
        return Texts::ReasonTooBig;
    case EDQUOT:
        return Texts::ReasonQuota;
    case EROFS:
        return Texts::ReasonReadOnlyDisk;
    case ENOENT:
    case ENOTDIR:
        return Texts::ReasonNoFolder;
    case EACCES:
    case EPERM:
        return Texts::ReasonNotAllowed;
    case EIO:
        return Texts::ReasonIo;
    case ENOMEM:
        return Texts::ReasonNoMemory;
    default:
        // A rare failure keeps the system's own words rather than none.
        return error != 0 ? std::strerror(error) : Texts::ReasonIo;
    }
}

const char* Reason(const WriteResult& result) {
    // No default label, so that a compiler which warns about unhandled enum values points out a
    // newly added fault.
    switch (result.Fault) {
    case WriteFault::ReadOnlyFile:
        return Texts::ReasonReadOnlyFile;
    case WriteFault::NotPermitted:
        return Texts::ReasonNotPermitted;
    case WriteFault::FolderNotWritable:
        return Texts::ReasonFolderNotWritable;
    case WriteFault::NotAFile:
        return Texts::ReasonNotAFile;
    case WriteFault::NoRoomForCopy:
        return Texts::ReasonNoRoomForCopy;
    case WriteFault::None:
    case WriteFault::NotOurs:
    case WriteFault::System:
        break;
    }
    // Faults without a text of their own end here: System with ENOSPC gives ReasonDiskFull, and an
    // Error of 0 gives ReasonIo.
    return SystemReason(result.Error);
}

} // namespace

std::string WriteFaultText(const char* first, const char* file, const WriteResult& result) {
    std::string text = first;
    text += "\n";
    text += file;
    text += "\n";
    text += Texts::ReasonPrefix;
    text += Reason(result);
    return text;
}
