// A routine below the windows: the one that writes.
void store(Recordset& row) {
    row.addNew();
}
