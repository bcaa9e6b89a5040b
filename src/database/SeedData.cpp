#include "SeedData.h"

// The seed lists and the blank person come with their own change; until then the build's calls
// to them add nothing.

void AddCodeTableData(platform::db::Connection&) {}

void LoadDocumentsAvailable(platform::db::Connection&) {}

void LoadCodeTableEthnicReligion(platform::db::Connection&) {}

void AddBlankPeopleRecord(platform::db::Connection&) {}
