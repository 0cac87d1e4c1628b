// The text of a box about a save that did not happen: what failed, the file, and why.
#pragma once

#include "platform/shell/whole_file_write.h"

#include <string>

// first, then the file's path, then "理由: " and the reason result gives.
std::string WriteFaultText(const char* first, const char* file, const WriteResult& result);
