// How adding one song or a folder of them ended.
#pragma once

enum class AddResult {
    Added = 0,      // added, or nothing to report: go on
    Unreadable = 1, // a folder could not be listed (the user has been told): go on
    ListFull = 2,   // the list is full (the user has been told): stop at once
};
