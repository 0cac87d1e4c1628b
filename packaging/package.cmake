# The Debian package: CPack's DEB generator over the same install as `cmake --install`.
# Included from the top-level CMakeLists.txt, so that `cpack` runs in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sonavert)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Sonavert developers")
set(CPACK_PACKAGE_CONTACT "The Sonavert developers <sonavert@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI play-list player with a Japanese user interface")
set(CPACK_PACKAGE_DESCRIPTION
    "Sonavert plays the Standard MIDI Files of a play list one after another, in list
order or at random, through the FluidSynth software synthesiser. Its narrow window
shows the song's title on a coloured display line above eight transport buttons.
A play-list editor builds lists and keeps them in .mdd files; a settings sheet
chooses what the display shows and in which colours.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links (Qt 6, the C++ run time) are found by
# dpkg-shlibdeps; what it opens or reads at run time (FluidSynth is opened at the first song)
# is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libfluidsynth3 (>= 2.2), timgm6mb-soundfont | fluid-soundfont-gm, fonts-ipafont-gothic, qt6-translations-l10n")
# The media controls need no bus to run; where the desktop has one they are found on it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "playerctl")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils, dbus")

include(CPack)
