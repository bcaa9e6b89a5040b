// Listed as allowed: its rows are its own by design.
void logIn(Connection& connection) {
    connection.execute("Insert Into Login (UserID) Values (?)", {1});
}
