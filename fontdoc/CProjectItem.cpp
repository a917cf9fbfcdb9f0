#include "fontdoc/CProjectItem.h"
