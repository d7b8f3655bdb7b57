# moc for AUTOMOC without the compiler's own include folders.
#
# AUTOMOC hands moc every include folder of a target, the compiler's own
# (libstdc++, /usr/include) among them, and moc then reads the whole standard
# library behind every <memory> or <functional> a scanned file includes: about
# 2 s a file instead of 0.5 s, some two minutes of a build on two cores. moc
# needs none of it: it looks for Q_OBJECT in the files it is given, and the
# compiler's predefined macros reach it through AUTOMOC's own predefs file. The
# generated code is the same, byte for byte, but for one more include of a Qt
# header (<QtGui/qtextcursor.h>) in the moc files of the eight forms with a
# text field (compared over every moc and uic file of the build when this was
# introduced).
#
# doz_quick_moc() points every AUTOMOC target of the project at a small wrapper
# that drops those folders and runs the real moc; call it last, once every
# target is made. DOZ_QUICK_MOC=OFF keeps CMake's own call of moc.
option(DOZ_QUICK_MOC "Run moc without the compiler's own include folders" ON)

function(doz_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        doz_collect_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(doz_quick_moc)
    if(NOT DOZ_QUICK_MOC OR NOT TARGET Qt6::moc OR NOT CMAKE_HOST_UNIX)
        return()
    endif()
    get_target_property(moc Qt6::moc IMPORTED_LOCATION)
    if(NOT moc)
        return()
    endif()
    set(drop)
    foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
        list(APPEND drop "-I${dir}")
    endforeach()
    list(JOIN drop "\n" drop_lines)
    set(wrapper ${CMAKE_BINARY_DIR}/doz-moc)
    file(CONFIGURE OUTPUT ${wrapper} @ONLY CONTENT [=[#!/bin/sh
# Made by cmake/DozMoc.cmake: runs moc without the compiler's own include folders.
drop='@drop_lines@'
for arg do
    shift
    case "
$drop
" in
        *"
$arg
"*) ;;
        *) set -- "$@" "$arg" ;;
    esac
done
exec '@moc@' "$@"
]=])
    file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
    doz_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        get_target_property(imported ${target} IMPORTED)
        if(automoc AND NOT imported)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
        endif()
    endforeach()
endfunction()
