// A bar may start its programs with descriptors of its own still open (the
// pipes of its other modules): held by infohost, such a pipe never loses
// its last reader or writer, and neither the bar nor infohost sees the
// other go away. infohost closes every descriptor above standard error
// first thing.
#pragma once

void CloseInheritedDescriptors();
