// The files of one drop, as a window that accepts files receives them with WM_DROPFILES.
#pragma once

#include <string>
#include <vector>

// What the window layer hands over; released by DragFinish.
struct TDropData {
    std::vector<std::string> Paths; // bytes, in drop order
};

class TDropInfo {
public:
    explicit TDropInfo(TDropData* data) : Data(data) {}

    // The number of files dropped.
    unsigned DragQueryFileCount() const;
    // The length in bytes of path index, 0 when there is none.
    unsigned DragQueryFileNameLen(unsigned index) const;
    // Copies path index with its terminator into buffer (size bytes) and answers its length.
    // A path that does not fit is not cut short into another path: the answer is 0 and the
    // buffer holds an empty text.
    unsigned DragQueryFile(unsigned index, char* buffer, unsigned size) const;
    // Releases the drop. The object must not be used afterwards.
    void DragFinish();

private:
    TDropData* Data;
};
