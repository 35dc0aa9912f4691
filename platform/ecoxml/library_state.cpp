#include "library_state.h"

namespace ecoxml {

// Destroyed when the library is unloaded, together with whatever documents
// a caller left behind: the modules that use it are loaded and unloaded
// at run time, and their library goes with them.
LibraryState &Library() {
    static LibraryState state;
    return state;
}

} // namespace ecoxml
