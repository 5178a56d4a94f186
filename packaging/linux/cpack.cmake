# The archive Linux players download: one .tar.gz holding the linux_archive
# component (packaging/linux/) in a folder of its own. A tarball is opened by
# every file manager and shows what it holds before anything runs; a
# self-extracting script would have to be run to be looked into.
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME Corvella)
set(CPACK_PACKAGE_VENDOR Corvella)
set(CPACK_PACKAGE_FILE_NAME "Corvella-${PROJECT_VERSION}-Linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL linux_archive)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
