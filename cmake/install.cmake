include(CMakePackageConfigHelpers)

set(stoichiometry_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/stoichiometry)

install(
  TARGETS stoichiometry
  EXPORT stoichiometryTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS stoichiometry_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET stoich)
  install(TARGETS stoich RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(stoich_made ${PROJECT_BINARY_DIR}/cli)
  install(FILES ${stoich_made}/stoich.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${stoich_made}/stoich.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME stoich)
  install(FILES ${stoich_made}/_stoich DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
  install(FILES ${stoich_made}/stoich.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endif()
install(FILES ${STOICHIOMETRY_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/stoichiometry)

install(
  EXPORT stoichiometryTargets
  NAMESPACE stoichiometry::
  DESTINATION ${stoichiometry_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/stoichiometryConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/stoichiometryConfig.cmake
                              INSTALL_DESTINATION ${stoichiometry_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/stoichiometryConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/stoichiometryConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/stoichiometryConfigVersion.cmake
        DESTINATION ${stoichiometry_cmake_dir})

# The pkg-config file finds the prefix from its own place, so that it stays
# right whatever prefix `cmake --install --prefix` is given.
set(stoichiometry_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(stoichiometry_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH stoichiometry_pc_up "/root/${stoichiometry_pc_dir}" "/root")
  string(REGEX REPLACE "/$" "" stoichiometry_pc_up "${stoichiometry_pc_up}")
  set(stoichiometry_pc_prefix "\${pcfiledir}/${stoichiometry_pc_up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(stoichiometry_pc_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(stoichiometry_pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/stoichiometry.pc.in ${CMAKE_CURRENT_BINARY_DIR}/stoichiometry.pc
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/stoichiometry.pc DESTINATION ${stoichiometry_pc_dir})
