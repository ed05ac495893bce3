// Writing a stored description (the text that DescriptionReader.h reads).
#pragma once

#include "classlib/Classes.h"

// `root` and every component it owns, in the order it owns them, each nested in the object of
// its parent component (GetParentComponent) when root owns that one too. Every stored
// published property is written in published order, none left out for having a usual value,
// so that reading the text gives the same values. The classes must be registered; an event
// must be bound to one of root's published methods.
String WriteComponent(TComponent* root);
