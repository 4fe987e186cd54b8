# What each folder may include, as its README states it, held by one test per folder (labelled
# unit, run by the default test run). A folder's tests/ have rules of their own where their
# README gives one.
#
# vantor_include_rule(TEST FOLDER [OWN_FILES] [NO_WIDGETS] [ALLOWED prefix...] [EXCLUDE sub...])
#   ALLOWED     the project's headers the folder may include, by path prefix ("core/model/",
#               "engine/automation/EngineProgId.h")
#   EXCLUDE     sub-folders left out ("tests")
#   OWN_FILES   the folder's own sources, none of its sub-folders
#   NO_WIDGETS  nothing of QtWidgets either
function(vantor_include_rule test folder)
  cmake_parse_arguments(R "OWN_FILES;NO_WIDGETS" "" "ALLOWED;EXCLUDE" ${ARGN})
  string(REPLACE ";" "," allowed "${R_ALLOWED}")
  string(REPLACE ";" "," excluded "${R_EXCLUDE}")
  set(args -DFOLDER=${CMAKE_SOURCE_DIR}/${folder} -DROOT=${CMAKE_SOURCE_DIR} -DALLOWED=${allowed}
           -DEXCLUDE=${excluded})
  if(R_OWN_FILES)
    list(APPEND args -DOWN_FILES=ON)
  endif()
  if(R_NO_WIDGETS)
    get_target_property(widget_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
    set(widgets "")
    foreach(dir ${widget_dirs})
      if(dir MATCHES "/QtWidgets$")
        set(widgets "${dir}")
      endif()
    endforeach()
    list(APPEND args -DQT_FORBIDDEN=${widgets})
  endif()
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} ${args} -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  set_tests_properties(${test} PROPERTIES LABELS unit)
endfunction()

set(engine_id engine/automation/EngineProgId.h)

vantor_include_rule(tst_platform_includes platform OWN_FILES ALLOWED platform/)
vantor_include_rule(tst_platform_desktop_includes platform/desktop EXCLUDE tests ALLOWED platform/desktop/)
vantor_include_rule(tst_platform_database_includes platform/database EXCLUDE tests ALLOWED platform/database/)
vantor_include_rule(tst_platform_profile_includes platform/profile EXCLUDE tests ALLOWED platform/profile/)
vantor_include_rule(tst_platform_printer_includes platform/printer EXCLUDE tests
                    ALLOWED platform/printer/ platform/desktop/ platform/profile/)
vantor_include_rule(tst_platform_wsock32_includes platform/wsock32 EXCLUDE tests ALLOWED platform/wsock32/)
vantor_include_rule(tst_platform_datagrid_includes platform/datagrid EXCLUDE tests
                    ALLOWED platform/datagrid/ platform/desktop/)
vantor_include_rule(tst_platform_com_includes platform/com EXCLUDE tests ALLOWED platform/com/ platform/profile/)

vantor_include_rule(tst_engine_includes engine EXCLUDE tests automation server
                    ALLOWED engine/ platform/com/ platform/profile/)
vantor_include_rule(tst_engine_server_includes engine/server EXCLUDE tests ALLOWED engine/)
vantor_include_rule(tst_engine_automation_includes engine/automation EXCLUDE tests ALLOWED engine/ platform/com/)

vantor_include_rule(tst_demo_includes demo EXCLUDE tests memconfig ALLOWED demo/ platform/)
vantor_include_rule(tst_demo_memconfig_includes demo/memconfig ALLOWED demo/memconfig/)
vantor_include_rule(tst_waitpane_includes waitpane EXCLUDE tests ALLOWED waitpane/ platform/desktop/)
vantor_include_rule(tst_bridge_includes bridge EXCLUDE tests ALLOWED bridge/ platform/ ${engine_id})

# The model shows no window: nothing of the forms, the tools, the authoring, the desktop layers
# of the platform or QtWidgets, its own tests included.
vantor_include_rule(tst_core_model_includes core/model NO_WIDGETS
                    ALLOWED core/model/ platform/profile/ platform/com/ platform/database/ ${engine_id})
vantor_include_rule(tst_core_forms_includes core/forms ALLOWED core/forms/ core/model/ platform/)
vantor_include_rule(tst_core_includes core OWN_FILES ALLOWED core/ platform/ tools/ authoring/)
vantor_include_rule(tst_core_tests_includes core/tests ALLOWED core/ platform/ demo/ ${engine_id})

vantor_include_rule(tst_authoring_design_includes authoring/design EXCLUDE tests
                    ALLOWED authoring/design/ core/model/ core/forms/ platform/)
vantor_include_rule(tst_authoring_builder_includes authoring/builder EXCLUDE tests
                    ALLOWED authoring/builder/ core/model/ core/forms/ platform/)

vantor_include_rule(tst_tools_common_includes tools/common EXCLUDE tests
                    ALLOWED tools/common/ core/model/ core/forms/ platform/)
foreach(tool options memory priceupdate)
  vantor_include_rule(tst_tools_${tool}_includes tools/${tool} EXCLUDE tests
                      ALLOWED tools/${tool}/ core/model/ core/forms/ platform/)
endforeach()
foreach(tool partfinder summary prequote)
  vantor_include_rule(tst_tools_${tool}_includes tools/${tool} EXCLUDE tests
                      ALLOWED tools/${tool}/ tools/common/ core/model/ core/forms/ platform/)
endforeach()

vantor_include_rule(tst_importmdb_includes importmdb EXCLUDE tests
                    ALLOWED importmdb/ platform/ core/model/ demo/LayoutDb.h)
