# Installing Penwick (cmake --install) and its Debian package (cpack, through scripts/package).
# The program finds its shipped files in ../share/penwick beside bin/, so these two folders are fixed.
set(PENWICK_ID org.penwick.Penwick)
install(TARGETS penwick RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/data/AppStyles.css ${CMAKE_SOURCE_DIR}/data/ProcedureLib_Old.dat
  DESTINATION share/penwick)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${PENWICK_ID}.desktop DESTINATION share/applications)
# .htaccess has no type in the shared MIME database; the desktop entry names the one defined here.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${PENWICK_ID}.xml DESTINATION share/mime/packages)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/${PENWICK_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size IN ITEMS 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/${size}/${PENWICK_ID}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION share/doc/penwick)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME penwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Penwick developers <penwick@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Text editor for people who look after web sites")
# CPack puts the summary first and indents these lines below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Penwick edits the files of a web site in tabs, on this computer or on a server
over FTP, FTPS or SFTP, and saves them without changing a byte it did not
edit. It colours HTML, PHP, CSS, JavaScript and ASP, lists the PHP errors of
the site's error_log for the open file, checks PHP syntax on save and keeps
a library of code snippets.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# The libraries the program links come from dpkg-shlibdeps; Qt loads its platform plugins at run time,
# which no linker records.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
# The syntax check after each save of a PHP file runs php -l.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "php-cli")
include(CPack)
