#pragma once

#include "core/services/ErrorHandler.h"
#include "core/services/Globals.h"
#include "platform/system/DialogService.h"
#include "platform/system/Error.h"

#include <QString>
