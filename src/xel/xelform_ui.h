#pragma once

// The XEL-08 window's designer record, for code that reaches its widgets.
#include "ui_xelform.h"
