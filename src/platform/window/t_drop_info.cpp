/*
 * Answers queries about dropped paths through a bare pointer that DragFinish deletes; copies of
 * the object share it, so only one may finish the drop.
 */
#include "platform/window/t_drop_info.h"

#include <cstring>

unsigned TDropInfo::DragQueryFileCount() const {
    return Data ? static_cast<unsigned>(Data->Paths.size()) : 0;
}

unsigned TDropInfo::DragQueryFileNameLen(unsigned index) const {
    if (!Data || index >= Data->Paths.size())
        return 0;
    return static_cast<unsigned>(Data->Paths[index].size());
}

unsigned TDropInfo::DragQueryFile(unsigned index, char* buffer, unsigned size) const {
    if (size > 0)
        buffer[0] = '\0';
    if (!Data || index >= Data->Paths.size())
        return 0;
    const std::string& path = Data->Paths[index];
    // A 10-byte path needs a size of 11 for its terminator; 10 answers 0.
    if (path.size() + 1 > size)
        return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<unsigned>(path.size());
}

void TDropInfo::DragFinish() {
    delete Data;
    Data = nullptr;
}
