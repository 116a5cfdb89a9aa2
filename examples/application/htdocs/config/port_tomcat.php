<?php define("PORT_TOMCAT",8081);
