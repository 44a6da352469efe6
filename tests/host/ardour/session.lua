-- Drives one Ardour session headless for the Ardour host test (tests/host/RealArdourTests.cpp).
-- KESTROVA_STEP "create": a stereo track fed by the burst generator, the plug-in inserted after it,
-- the parameters of KESTROVA_SET written through Ardour's controls, the session's range, a save.
-- KESTROVA_STEP "reopen": the saved session loaded and run for a few seconds, the plug-in's
-- controls read back, a save as the snapshot "reopened" (so the plug-in's state is asked for again).
-- With KESTROVA_KEY set ("burst" or "silent"), "create" also makes a second stereo track, "Key",
-- that feeds the plug-in's side chain instead of the master bus: Ardour gives the plug-in a side
-- chain, whose inputs it maps to the plug-in's key inputs; with "burst" the track plays the key
-- generator (keyburst.lua), with "silent" nothing.
-- The test exports each saved snapshot with ardour7-export. Ardour 7.3's own export object for Lua
-- (Session:simple_export) damages the heap, with no plug-in in the session at all, so it is not used.
-- Every line the test reads starts with "KESTROVA "; the last one is "KESTROVA done".

local function env (name)
	local value = os.getenv (name)
	assert (value, name .. " is not set")
	return value
end

local step = env ("KESTROVA_STEP")
local dir = env ("KESTROVA_SESSION_DIR")
local name = env ("KESTROVA_SESSION_NAME")
local plugin_type = env ("KESTROVA_PLUGIN_TYPE") == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local rate = 48000
local range_end = tonumber (env ("KESTROVA_RANGE_SAMPLES"))

local function wait_seconds (seconds)
	ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
end

-- The plug-in's controls (Ardour's own automation controls: VST3 parameters, LV2 properties).
local function plugin_controls (proc)
	local controls = {}
	local automatable = proc:to_automatable ()
	for param in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (param, false)
		if not control:isnil () then
			controls[#controls + 1] = control
		end
	end
	return controls
end

-- The control for a setting "id|name": a VST3's controls carry the parameter's name, an LV2's
-- that of its property ("property-urn:kestrova:kestrova:syncEnabled"), which ends in the ID.
local function find_control (controls, setting)
	local id, display = string.match (setting, "^(.-)|(.*)$")
	for _, control in ipairs (controls) do
		local n = control:name ()
		if n == display or n:sub (-(#id + 1)) == ":" .. id then return control end
	end
	local names = {}
	for _, control in ipairs (controls) do names[#names + 1] = control:name () end
	error ("the plug-in has no control for " .. setting .. " (it has: " .. table.concat (names, ", ") .. ")")
end

-- The settings of KESTROVA_SET: "id|name=value;..." as (id, "id|name", value).
local function settings ()
	return string.gmatch (env ("KESTROVA_SET"), "(([^;|]+)|[^;=]+)=([^;]*)")
end

local function find_plugin (track)
	for i = 0, 8 do
		local proc = track:nth_plugin (i)
		if proc:isnil () then break end
		if proc:name () == env ("KESTROVA_PLUGIN_NAME") then return proc end
	end
	return nil
end

-- The exports cover 0 to KESTROVA_RANGE_SAMPLES: the session range. A session gets one from its
-- regions, and this one has none; Lua can add a range marker but not a session range, so the marker
-- becomes the session range in the saved file.
local function add_session_range (session_file)
	-- The marker itself goes with the session; its name is all the file needs.
	local marker_name = Session:locations ():add_range (Temporal.timepos_t (0), Temporal.timepos_t (range_end)):name ()
	return function ()
		local file = assert (io.open (session_file, "r"))
		local text = file:read ("a")
		file:close ()
		local pattern = 'name="' .. marker_name:gsub ("%p", "%%%0") .. '"(.-)flags="IsRangeMarker"'
		local changed, count = text:gsub (pattern, 'name="session"%1flags="IsSessionRange"')
		assert (count == 1, "the range marker is not in the saved session")
		file = assert (io.open (session_file, "w"))
		file:write (changed)
		file:close ()
	end
end

-- The objects of Ardour's that the script holds (tracks, ports, plug-ins, controls) are released when
-- Lua collects them. Left for the end, they would be collected after the engine is gone, as the
-- Lua tool exits, and a track's ports would then unregister from a port manager that no longer
-- exists (a segmentation fault on exit); so each step holds them in a function of its own and
-- everything it left is collected while the session is still open.
local function close ()
	collectgarbage ()
	close_session ()
end

-- Waits until Ardour has routed a new track's outputs to the master bus (it does so on a thread of its
-- own); a session saved before that has a track that feeds nothing.
local function wait_for_master (track)
	local master_in = Session:master_out ():input ()
	for _ = 1, 500 do
		if track:output ():audio (0):connected_to (master_in:audio (0):name ())
			and track:output ():audio (1):connected_to (master_in:audio (1):name ()) then
			return true
		end
		wait_seconds (0.01)
	end
	return false
end

-- The track "Key" after the echo's, feeding the plug-in's side chain and nothing else.
local function add_key_track (echo_track, plugin, kind)
	local tracks = Session:new_audio_track (2, 2, nil, 1, "Key", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local key = tracks:front ()
	if kind == "burst" then
		local generator = ARDOUR.LuaAPI.new_luaproc (Session, "Kestrova Test Key")
		assert (not generator:isnil (), "the key generator script is not found")
		assert (key:add_processor_by_index (generator, 0, nil, true) == 0)
	end
	assert (wait_for_master (key), "the key track was never routed to the master bus")
	key:output ():disconnect_all (nil)

	assert (echo_track:add_sidechain (plugin), "Ardour gave the plug-in no side chain")
	local side_chain = plugin:to_insert ():sidechain_input ()
	assert (not side_chain:isnil () and side_chain:n_ports ():n_audio () == 2, "the side chain has no two inputs")
	for c = 0, 1 do
		assert (key:output ():audio (c):connect (side_chain:audio (c):name ()) == 0, "the key track was not connected")
	end
	local map = plugin:to_insert ():input_map (0)
	for pin = 2, 3 do
		assert (map:get (ARDOUR.DataType ("audio"), pin) == pin, "the side chain does not reach the key's inputs")
	end
	print ("KESTROVA key " .. kind)
end

-- A new session: a stereo track fed by the burst generator, the plug-in after it, the settings
-- written through Ardour's controls, saved. Returns what turns the range marker into the session
-- range once the session is closed.
local function create ()
	assert (create_session (dir, name, rate), "could not create the session")
	local tracks = Session:new_audio_track (2, 2, nil, 1, "Echo", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local track = tracks:front ()

	local burst = ARDOUR.LuaAPI.new_luaproc (Session, "Kestrova Test Burst")
	assert (not burst:isnil (), "the burst generator script is not found")
	assert (track:add_processor_by_index (burst, 0, nil, true) == 0)

	local plugin = ARDOUR.LuaAPI.new_plugin (Session, env ("KESTROVA_PLUGIN_NAME"), plugin_type, "")
	assert (not plugin:isnil (), "Ardour did not find the plug-in")
	assert (track:add_processor_by_index (plugin, 1, nil, true) == 0, "the plug-in was not inserted")

	assert (wait_for_master (track), "the track was never routed to the master bus")
	local key_kind = os.getenv ("KESTROVA_KEY")
	if key_kind then
		add_key_track (track, plugin, key_kind)
	end

	local controls = plugin_controls (plugin)
	for setting, _, value in settings () do
		find_control (controls, setting):set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
	end
	-- The plug-in takes the values in at its next cycles.
	wait_seconds (0.5)

	local make_session_range = add_session_range (dir .. "/" .. name .. ".ardour")
	assert (Session:save_state ("", false, false, false, false, false) == 0, "the session was not saved")
	print ("KESTROVA saved")
	return make_session_range
end

-- The saved session loaded and run, the plug-in's controls read back, saved as "reopened".
local function reopen ()
	assert (load_session (dir, name), "could not load the session")
	-- Long enough for the plug-in's repeated announcements of its values (see ParameterAnnouncer).
	wait_seconds (4)
	local track = Session:route_by_name ("Echo")
	assert (not track:isnil (), "the track is gone")
	local plugin = find_plugin (track)
	assert (plugin, "the plug-in is gone")
	local controls = plugin_controls (plugin)
	for setting, id in settings () do
		print (string.format ("KESTROVA read %s=%.9g", id, find_control (controls, setting):get_value ()))
	end
	assert (Session:save_state ("reopened", false, false, false, false, false) == 0, "the snapshot was not saved")
	print ("KESTROVA saved")
end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "the None (Dummy) backend is missing")

if step == "create" then
	local make_session_range = create ()
	close ()
	make_session_range ()
else
	reopen ()
	close ()
end
print ("KESTROVA done")
