# What the Debian packages add to `cmake --install` (manual pages, shell completion, cable access
# rules, AppStream metadata, icons in every size, copyright and changelog) and how CPack builds
# the two packages (tools/package). Each install rule names its package: cli or app.
include(GNUInstallDirs)

set(VERTANUM_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the cable access rules go, under the install prefix or absolute")
set(VERTANUM_HOMEPAGE "https://vertanum.example/" CACHE STRING
    "The program's home page; the AppStream screenshots are under it, in images/")
set(VERTANUM_PACKAGE_MAINTAINER "Vertanum maintainers <maintainers@vertanum.example>")

set(packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_build ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_build})

# The newest changelog entry names the version being packaged: a new version needs its entry.
file(STRINGS ${packaging_source}/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^vertanum \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/debian/changelog: the first entry is not version "
                        "${PROJECT_VERSION}: ${changelog_head}")
endif()

# The release date for AppStream: the newest changelog entry's (" -- NAME  Sun, 13 Dec 2026 …").
file(STRINGS ${packaging_source}/debian/changelog changelog_trailers REGEX "^ -- ")
list(GET changelog_trailers 0 changelog_trailer)
if(NOT changelog_trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "packaging/debian/changelog: no date in \"${changelog_trailer}\"")
endif()
set(release_day ${CMAKE_MATCH_1})
set(release_year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} release_month)
math(EXPR release_month "${release_month} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${release_day}" day_digits)
if(day_digits EQUAL 1)
    set(release_day "0${release_day}")
endif()
if(release_month LESS 10)
    set(release_month "0${release_month}")
endif()
set(VERTANUM_RELEASE_DATE "${release_year}-${release_month}-${release_day}")

# The manual pages, English in man1 and Russian in ru/man1 (man picks by the locale), with the
# version and the release date filled in.
set(man_pages)
function(vertanum_man_page program component)
    foreach(language en ru)
        if(language STREQUAL en)
            set(source ${packaging_source}/man/${program}.1.in)
            set(folder ${packaging_build}/man/man1)
            set(destination ${CMAKE_INSTALL_MANDIR}/man1)
        else()
            set(source ${packaging_source}/man/${language}/${program}.1.in)
            set(folder ${packaging_build}/man/${language}/man1)
            set(destination ${CMAKE_INSTALL_MANDIR}/${language}/man1)
        endif()
        configure_file(${source} ${folder}/${program}.1 @ONLY)
        set(page ${folder}/${program}.1.gz)
        add_custom_command(
            OUTPUT ${page}
            COMMAND gzip -9nc ${folder}/${program}.1 > ${page}
            DEPENDS ${folder}/${program}.1
            COMMENT "Manual page ${program}(1), ${language}"
            VERBATIM)
        list(APPEND man_pages ${page})
        install(FILES ${page} DESTINATION ${destination} COMPONENT ${component})
    endforeach()
    set(man_pages ${man_pages} PARENT_SCOPE)
endfunction()
vertanum_man_page(vertanum-cli cli)

install(FILES ${packaging_source}/completion/vertanum-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT cli)
install(FILES ${packaging_source}/udev/60-vertanum-cables.rules
        DESTINATION ${VERTANUM_UDEV_RULES_DIR} COMPONENT cli)

set(changelog ${packaging_build}/changelog.gz)
add_custom_command(
    OUTPUT ${changelog}
    COMMAND gzip -9nc ${packaging_source}/debian/changelog > ${changelog}
    DEPENDS ${packaging_source}/debian/changelog
    VERBATIM)
# Each package carries its own copyright and changelog.
set(packages cli)
if(NOT VERTANUM_CORE_ONLY)
    list(APPEND packages app)
endif()
foreach(package IN LISTS packages)
    set(docdir ${CMAKE_INSTALL_DOCDIR})
    if(package STREQUAL cli)
        set(docdir ${CMAKE_INSTALL_DATADIR}/doc/vertanum-cli)
    endif()
    install(FILES ${packaging_source}/debian/copyright ${changelog} DESTINATION ${docdir}
            COMPONENT ${package})
endforeach()

set(icons)
if(NOT VERTANUM_CORE_ONLY)
    vertanum_man_page(vertanum app)

    # The icon in the sizes icon themes look for; 128 is the one the program itself carries.
    foreach(size 16 22 24 32 48 64 256)
        set(icon ${packaging_build}/icons/${size}/vertanum.png)
        add_custom_command(
            OUTPUT ${icon}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_build}/icons/${size}
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                    $<TARGET_FILE:vertanum_draw_desktop_pictures> --icon ${size} ${icon}
            DEPENDS vertanum_draw_desktop_pictures
            VERBATIM)
        list(APPEND icons ${icon})
        install(FILES ${icon}
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                COMPONENT app)
    endforeach()

    configure_file(${packaging_source}/appstream/ru.moravex.vertanum.metainfo.xml.in
                   ${packaging_build}/ru.moravex.vertanum.metainfo.xml @ONLY)
    install(FILES ${packaging_build}/ru.moravex.vertanum.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
endif()
add_custom_target(vertanum_package_files ALL DEPENDS ${man_pages} ${changelog} ${icons})

# Two packages from one build (CPack's DEB generator over the install rules above and the
# programs'): vertanum-cli, the command line with nothing of Qt, for a headless board that
# programs through its GPIO header, and vertanum, the window program over it.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${packages})
set(CPACK_PACKAGE_NAME vertanum)
set(CPACK_PACKAGE_VENDOR "Моравекс")
set(CPACK_PACKAGE_CONTACT "${VERTANUM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VERTANUM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE vertanum)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VERTANUM_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# The descriptions as package managers show them: a summary, then lines of at most 80 characters.
set(common_description
    "Vertanum edits the parameters of one maker's fire and security alarm\n"
    "devices (control panels, consoles, input/output modules and an address\n"
    "loader: 23 models), keeps them in .qcf configuration files and programs\n"
    "the device's Atmel microcontroller through a parallel-port, FTDI USB or\n"
    "GPIO cable.\n")
string(CONCAT CPACK_DEBIAN_CLI_DESCRIPTION
       "configuration editor and programmer for alarm devices (command line)\n"
       ${common_description}
       "\n"
       "This package holds vertanum-cli, which does that work from the command\n"
       "line and in scripts, with no desktop: on a small board it programs\n"
       "through the GPIO header. It carries the udev rules that give the user at\n"
       "the machine the programming cables, and bash completion.\n"
       "\n"
       "The program's messages are in Russian.")
string(CONCAT CPACK_DEBIAN_APP_DESCRIPTION
       "configuration editor and programmer for alarm devices\n"
       ${common_description}
       "\n"
       "This package holds the desktop program: a property grid that checks every\n"
       "value, programming with progress, and a parameter report to preview,\n"
       "print and export. It opens .qcf files from the file manager.\n"
       "\n"
       "The program, its messages and its manual are in Russian.")

# Opened at run time when present (USB and GPIO cables), so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "libftdi1-2, libgpiod2 | libgpiod3")
set(CPACK_DEBIAN_CLI_PACKAGE_CONTROL_EXTRA ${packaging_source}/debian/postinst)
# Qt's own dialogs (open, save, print) speak Russian only with Qt's translations; they come
# through Qt's Recommends otherwise, which a system without recommends leaves out.
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS
    "vertanum-cli (= ${PROJECT_VERSION}), qt6-translations-l10n")
set(CPACK_DEBIAN_APP_PACKAGE_NAME vertanum)
include(CPack)

# The words the shell completion offers, asked of the vertanum-cli just built.
add_test(NAME vertanum_cli_completion
         COMMAND ${packaging_source}/tests/check-completion
                 ${packaging_source}/completion/vertanum-cli $<TARGET_FILE_DIR:vertanum-cli>)
set_tests_properties(vertanum_cli_completion PROPERTIES LABELS package)
