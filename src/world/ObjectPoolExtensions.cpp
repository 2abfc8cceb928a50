// The extension forms are templates in the header; this unit checks that it stands alone.
#include "world/ObjectPoolExtensions.h"
