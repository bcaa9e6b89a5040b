#pragma once
// The top window, which no lower form may name.
