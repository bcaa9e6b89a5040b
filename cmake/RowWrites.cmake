# A window writes a stored row only through the save of a row (services/RowMerge.h), which keeps
# what another screen changed: checked when the build is configured, so that no window's source
# writes a row past it.
#
# kv_assert_rows_written_by_routine(<source dir> LAYERS "<folder> ..." ... WINDOWS_FROM <folder>
#                                   [ALLOWED <file> ...])
#   LAYERS as for kv_assert_folder_layers (docs/architecture.md); the layers from the one holding
#   WINDOWS_FROM upward are the windows' (a file belongs to the longest listed folder its path
#   begins with). Every source and header of those folders is read, comments after "//" left out,
#   and each line that writes a row by itself fails the configuration, named as file:line: an
#   editable recordset (LockType::Pessimistic or Optimistic), addNew, deleteCurrent,
#   UpdateIfChanged, the field setters SetADO..., and SQL that inserts, updates or deletes rows.
#   ALLOWED names files (relative to <source dir>) that write rows of their own by design, each
#   with its reason beside it where the list is kept.

# The patterns of a row written by hand. CMake's expressions know no case folding: the SQL words
# are spelt both ways.
set(KV_ROW_WRITE_PATTERNS
    "LockType::(Pessimistic|Optimistic)"
    "(^|[^A-Za-z0-9_])addNew[ \t]*\\("
    "(^|[^A-Za-z0-9_])deleteCurrent[ \t]*\\("
    "(^|[^A-Za-z0-9_])UpdateIfChanged[ \t]*\\("
    "(^|[^A-Za-z0-9_])SetADO(Field|String|Number|Date|Time)[ \t]*\\("
    "[Ii][Nn][Ss][Ee][Rr][Tt][ \t]+[Ii][Nn][Tt][Oo][ \t]"
    "[Dd][Ee][Ll][Ee][Tt][Ee][ \t]+[Ff][Rr][Oo][Mm][ \t]"
    "[Uu][Pp][Dd][Aa][Tt][Ee][ \t]+[^ \t\"]+[ \t]+[Ss][Ee][Tt][ \t]"
    "\"[Uu][Pp][Dd][Aa][Tt][Ee][ \t]*\"\\)?[ \t]*\\+")

function(kv_assert_rows_written_by_routine src)
    cmake_parse_arguments(W "" "WINDOWS_FROM" "LAYERS;ALLOWED" ${ARGN})
    # Each listed folder with whether it holds windows.
    set(windows OFF)
    foreach(entry IN LISTS W_LAYERS)
        string(REGEX REPLACE "[ \t]+" ";" entry_folders "${entry}")
        if(W_WINDOWS_FROM IN_LIST entry_folders)
            set(windows ON)
        endif()
        foreach(folder IN LISTS entry_folders)
            set("kv_window_folder_${folder}" ${windows})
        endforeach()
    endforeach()
    if(NOT windows)
        message(FATAL_ERROR "The folder ${W_WINDOWS_FROM} is in no layer")
    endif()

    file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.cpp" "${src}/*.h")
    list(SORT files)
    set(faults)
    foreach(file IN LISTS files)
        if(file IN_LIST W_ALLOWED)
            continue()
        endif()
        # The longest listed folder the file lies in.
        get_filename_component(folder "${file}" DIRECTORY)
        while(NOT folder STREQUAL "" AND NOT DEFINED "kv_window_folder_${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
        if(folder STREQUAL "" OR NOT kv_window_folder_${folder})
            continue()
        endif()
        file(STRINGS "${src}/${file}" lines)
        set(number 0)
        foreach(line IN LISTS lines)
            math(EXPR number "${number} + 1")
            string(REGEX REPLACE "//.*$" "" code "${line}")
            foreach(pattern IN LISTS KV_ROW_WRITE_PATTERNS)
                if(code MATCHES "${pattern}")
                    string(STRIP "${code}" shown)
                    # A statement's semicolon would split the list of faults.
                    string(REPLACE ";" "" shown "${shown}")
                    list(APPEND faults "src/${file}:${number} writes a row past the save of a row: ${shown}")
                    break()
                endif()
            endforeach()
        endforeach()
    endforeach()
    if(faults)
        list(JOIN faults "\n" text)
        message(FATAL_ERROR "Windows write rows only through rowmerge::SaveRow and RemoveRow "
                            "(services/RowMerge.h), by way of their data routines:\n${text}")
    endif()
endfunction()
