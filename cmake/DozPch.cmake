# Precompiled headers (DOZ_PCH, off by default): the libraries parse the Qt
# headers once each, the tests share two precompiled headers (one for the core
# tests, one for the tests that link the widgets library) and the fuzz targets
# reuse the core library's. A file whose first lines change a Qt switch before its
# includes (#undef QT_NO_CAST_FROM_ASCII) is compiled without one, and so is a
# test's own, nearly always empty, moc file. The headers are large (150 to 250 MB
# each; loading one costs a few seconds per file): they only pay with line tables
# as the debug information (DOZ_DEBUG_INFO=lines), not with the full -g, and most
# with clang (the sanitizer build of scripts/test.sh turns them on).
option(DOZ_PCH "Precompile the Qt headers (libraries, tests, fuzz targets)" OFF)

set(DOZ_PCH_CORE
    <algorithm> <functional> <memory> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDebug> <QDir> <QElapsedTimer> <QFile>
    <QFileInfo> <QHash> <QHostAddress> <QList> <QMap> <QObject> <QPointer>
    <QRegularExpression> <QSet> <QSettings> <QSqlDatabase> <QSqlError> <QSqlQuery>
    <QString> <QStringList> <QTcpServer> <QTcpSocket> <QTextStream> <QThread> <QTimer>
    <QUdpSocket> <QVariant>)
set(DOZ_PCH_WIDGETS ${DOZ_PCH_CORE}
    <QAbstractButton> <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog>
    <QDialogButtonBox> <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView> <QIcon>
    <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QMessageBox> <QPainter> <QPixmap>
    <QPushButton> <QRadioButton> <QRegularExpressionValidator> <QSpinBox> <QTabWidget>
    <QTableWidget> <QTextEdit> <QToolButton> <QTreeWidget> <QTreeWidgetItem>
    <QVBoxLayout> <QWidget>)
set(DOZ_PCH_TEST <QtTest> <QProcess> <QSignalSpy> <QTemporaryDir>)

# True when FILE changes a macro before its first #include (the precompiled
# header, included ahead of it, would not see the change).
function(doz_pch_unsafe file out)
    set(${out} FALSE PARENT_SCOPE)
    get_filename_component(path "${file}" ABSOLUTE)
    if(NOT path MATCHES "\\.cpp$" OR NOT EXISTS "${path}")
        return()
    endif()
    file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*(include|define|undef)")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*#[ \t]*include")
            return()
        endif()
        set(${out} TRUE PARENT_SCOPE)
        return()
    endforeach()
endfunction()

# Sets the precompiled header of TARGET (HEADERS...), or reuses the one of
# FROM: doz_use_pch(TARGET <t> [FROM <holder>] [HEADERS <h>...]).
function(doz_use_pch)
    cmake_parse_arguments(P "" "TARGET;FROM" "HEADERS" ${ARGN})
    if(NOT DOZ_PCH)
        return()
    endif()
    if(P_FROM)
        target_precompile_headers(${P_TARGET} REUSE_FROM ${P_FROM})
    else()
        target_precompile_headers(${P_TARGET} PRIVATE ${P_HEADERS})
        # clang would refuse a header that the compiler cache gave back into a new
        # checkout (its input files carry newer times): it records no times.
        if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            target_compile_options(${P_TARGET} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
        endif()
    endif()
    get_target_property(sources ${P_TARGET} SOURCES)
    get_target_property(dir ${P_TARGET} SOURCE_DIR)
    foreach(src IN LISTS sources)
        if(NOT IS_ABSOLUTE "${src}")
            set(src "${dir}/${src}")
        endif()
        doz_pch_unsafe("${src}" unsafe)
        if(unsafe)
            set_source_files_properties("${src}" TARGET_DIRECTORY ${P_TARGET}
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()
