#pragma once

class QWidget;
class Workspace;

// The record window as the main window opens it (its Records button, menu and File item, and the
// previous person at start-up): a new window for the person, loaded and unshown.
QWidget* OpenRecordWindow(Workspace& workspace, int peopleID);
