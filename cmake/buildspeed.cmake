# Build time: most of it goes into parsing the same Qt headers again for every
# file, and into linking some seventy test executables with their debug info.
#
# DOZ_PCH precompiles the most used Qt headers once for dozcore and once for
# dozwidgets; every test and benchmark reuses the one of the library it links
# (doz_reuse_pch below). A file that changes how Qt's headers read before it
# includes them (say #undef QT_NO_CAST_FROM_ASCII) is compiled without it.
# DOZ_FAST_LINK links with lld, or gold, where the compiler takes it.
option(DOZ_PCH "Precompile the most used Qt headers" ON)
option(DOZ_FAST_LINK "Link with lld (or gold) where there is one" ON)

if(DOZ_FAST_LINK)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" DOZ_HAVE_LLD)
    if(DOZ_HAVE_LLD)
        add_link_options("-fuse-ld=lld")
    else()
        check_linker_flag(CXX "-fuse-ld=gold" DOZ_HAVE_GOLD)
        if(DOZ_HAVE_GOLD)
            add_link_options("-fuse-ld=gold")
        endif()
    endif()
endif()

# ccache only caches files built with a precompiled header when told that the
# header's macros and its time stamps may be trusted.
if(DOZ_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(CMAKE_CXX_COMPILER_LAUNCHER env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

set(DOZ_PCH_CORE_HEADERS
    <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDebug>
    <QtCore/QDir> <QtCore/QElapsedTimer> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash>
    <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer> <QtCore/QProcess>
    <QtCore/QRegularExpression> <QtCore/QSet> <QtCore/QSettings> <QtCore/QString>
    <QtCore/QStringList> <QtCore/QTemporaryDir> <QtCore/QTextStream> <QtCore/QThread>
    <QtCore/QTimer> <QtCore/QVariant>
    <QtNetwork/QHostAddress> <QtNetwork/QTcpServer> <QtNetwork/QTcpSocket> <QtNetwork/QUdpSocket>
    <QtSql/QSqlDatabase> <QtSql/QSqlError> <QtSql/QSqlQuery>)
set(DOZ_PCH_WIDGETS_HEADERS
    <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QDialog>
    <QtWidgets/QHeaderView> <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMainWindow>
    <QtWidgets/QMenu> <QtWidgets/QMessageBox> <QtWidgets/QPushButton> <QtWidgets/QRadioButton>
    <QtWidgets/QSpinBox> <QtWidgets/QTabWidget> <QtWidgets/QToolButton> <QtWidgets/QTreeWidget>
    <QtWidgets/QWidget> <QtWidgets/QWizard> <QtGui/QPainter>)

# Sources of TARGET that read Qt's headers with other macros than the library
# set: they cannot take its precompiled header.
function(doz_skip_pch_where_needed target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(src IN LISTS sources)
        if(NOT src MATCHES "\\.cpp$")
            continue()
        endif()
        if(NOT IS_ABSOLUTE "${src}")
            set(src "${dir}/${src}")
        endif()
        if(EXISTS "${src}")
            file(STRINGS "${src}" redefines REGEX "^#[ \t]*(undef|define)[ \t]+QT_")
            if(redefines)
                set_source_files_properties("${src}" TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
endfunction()

# The library's own precompiled header (dozcore or dozwidgets).
function(doz_library_pch target)
    if(NOT DOZ_PCH)
        return()
    endif()
    if(target STREQUAL "dozcore")
        target_precompile_headers(${target} PRIVATE ${DOZ_PCH_CORE_HEADERS})
    else()
        target_precompile_headers(${target} PRIVATE ${DOZ_PCH_CORE_HEADERS} ${DOZ_PCH_WIDGETS_HEADERS})
    endif()
    doz_skip_pch_where_needed(${target})
endfunction()

# A test or benchmark executable takes the precompiled header of LIBRARY, the
# one of the two libraries it links.
function(doz_reuse_pch target library)
    if(NOT DOZ_PCH OR NOT TARGET ${library})
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${library})
    doz_skip_pch_where_needed(${target})
endfunction()
