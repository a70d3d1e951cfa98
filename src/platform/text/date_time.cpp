#include "platform/text/text.h"
// Implementation in progress.
