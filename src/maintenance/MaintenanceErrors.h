#pragma once

#include "platform/system/DialogService.h"
#include "platform/system/Error.h"
#include "services/ErrorHandler.h"
#include "services/Globals.h"

#include <QString>
