// A window that writes its rows by hand, each in another way (the configuration names each line).
void save(Recordset& row, Connection& connection) {
    row.addNew();
    Recordset edit(connection, "Select * From T", {}, LockType::Pessimistic);
    UpdateIfChanged(row);
    connection.execute("Insert Into T (A) Values (?)", {1});
    connection.execute(QStringLiteral("Update ") + table + QStringLiteral(" Set A = 1"));
    connection.execute("update People set Active = 0 Where ID = ?", {2});
    connection.execute("DELETE FROM T Where ID = ?", {3});
    SetADOField(row["A"], 1);
    // row.addNew() in a comment writes nothing.
    Recordset read(connection, "Select * From T", {}, LockType::ReadOnly);
    MsgBox("Delete selected Contact?");
}
