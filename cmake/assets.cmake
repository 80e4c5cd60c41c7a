# The data files the client ships: skins, the palette, sounds and the
# built-in ads, each drawn by a generator in tools/gen into the build tree.
set(asset_gen ${CMAKE_SOURCE_DIR}/tools/gen)
set(asset_out ${CMAKE_BINARY_DIR}/assets)

set(skin_files)
foreach(skin HiDef LoDef)
    foreach(part T M B)
        list(APPEND skin_files ${asset_out}/skins/${skin}-${part}.bmp)
    endforeach()
endforeach()
set(sound_files)
foreach(sound welcome msg chat file sys beep)
    list(APPEND sound_files ${asset_out}/sounds/${sound}.wav)
endforeach()
set(ad_files)
foreach(n 000 001 002 003 004 005)
    list(APPEND ad_files ${asset_out}/ads/ad${n}.ad)
endforeach()
set(palette_file ${asset_out}/web.pal)

set(drawing ${asset_gen}/bmp.py ${asset_gen}/canvas.py ${asset_gen}/pixfont.py)
add_custom_command(OUTPUT ${skin_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${asset_out}/skins
    COMMAND python3 ${asset_gen}/make_skins.py ${asset_out}/skins
    DEPENDS ${asset_gen}/make_skins.py ${asset_gen}/webpal.py ${drawing}
    COMMENT "Drawing the skins")
add_custom_command(OUTPUT ${palette_file}
    COMMAND python3 ${asset_gen}/make_palette.py ${palette_file}
    DEPENDS ${asset_gen}/make_palette.py ${asset_gen}/webpal.py
    COMMENT "Writing web.pal")
add_custom_command(OUTPUT ${sound_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${asset_out}/sounds
    COMMAND python3 ${asset_gen}/make_sounds.py ${asset_out}/sounds
    DEPENDS ${asset_gen}/make_sounds.py
    COMMENT "Synthesising the sounds")
add_custom_command(OUTPUT ${ad_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${asset_out}/ads
    COMMAND python3 ${asset_gen}/make_ads.py ${CMAKE_SOURCE_DIR}/shell/BuiltInAds.h ${asset_out}/ads
    DEPENDS ${asset_gen}/make_ads.py ${CMAKE_SOURCE_DIR}/shell/BuiltInAds.h ${drawing}
    COMMENT "Drawing the built-in ads")
add_custom_target(assets ALL DEPENDS ${skin_files} ${palette_file} ${sound_files} ${ad_files})

install(FILES ${skin_files} DESTINATION skins)
install(FILES ${sound_files} DESTINATION sounds)
# "Ads" as the program itself creates it, so the folder has one name also
# on a file system that tells letter cases apart.
install(FILES ${ad_files} DESTINATION Ads)
install(FILES ${palette_file} DESTINATION .)

add_test(NAME assets_check COMMAND python3 ${asset_gen}/check_assets.py ${asset_out})
