(define (domain parking)
 (:requirements :strips :typing :durative-actions)
 (:types car curb)
 (:predicates 
    (at-curb ?car - car) 
    (at-curb-num ?car - car ?curb - curb)
    (behind-car ?car ?front-car - car)
    (car-clear ?car - car) 
    (curb-clear ?curb - curb)
 )
	(:durative-action move-curb-to-curb
		:parameters (?car - car ?curbsrc ?curbdest - curb)
		:duration (= ?duration 1)
		:condition (and 
			(at start (car-clear ?car))
			(at start (curb-clear ?curbdest))
			(at start (at-curb-num ?car ?curbsrc))
		)
		:effect (and 
			(at start (not (curb-clear ?curbdest)))
			(at end (curb-clear ?curbsrc))
			(at end (at-curb-num ?car ?curbdest))
			(at start (not (at-curb-num ?car ?curbsrc)))
		)
	)

	(:durative-action move-curb-to-car
		:parameters (?car - car ?curbsrc - curb ?cardest - car)
		:duration (= ?duration 2)
		:condition (and 
			(at start (car-clear ?car))
			(at start (car-clear ?cardest))
			(at start (at-curb-num ?car ?curbsrc))
			(at start (at-curb ?cardest)) 
		)
		:effect (and 
			(at start (not (car-clear ?cardest)))
			(at end (curb-clear ?curbsrc))
			(at end (behind-car ?car ?cardest))
			(at start (not (at-curb-num ?car ?curbsrc)))
			(at start (not (at-curb ?car)))
		)
	)

	(:durative-action move-car-to-curb
		:parameters (?car - car ?carsrc - car ?curbdest - curb)
		:duration (= ?duration 2)
		:condition (and 
			(at start (car-clear ?car))
			(at start (curb-clear ?curbdest))
			(at start (behind-car ?car ?carsrc))
		)
		:effect (and 
			(at start (not (curb-clear ?curbdest)))
			(at end (car-clear ?carsrc))
			(at end (at-curb-num ?car ?curbdest))
			(at start (not (behind-car ?car ?carsrc)))
			(at end (at-curb ?car))
		)
	)

	(:durative-action move-car-to-car
		:parameters (?car - car ?carsrc - car ?cardest - car)
		:duration (= ?duration 3)
		:condition (and 
			(at start (car-clear ?car))
			(at start (car-clear ?cardest))
			(at start (behind-car ?car ?carsrc))
			(at start (at-curb ?cardest))
		)
		:effect (and 
			(at start (not (car-clear ?cardest)))
			(at end (car-clear ?carsrc))
			(at end (behind-car ?car ?cardest))
			(at start (not (behind-car ?car ?carsrc)))
		)
	)
)(define   (problem parking)
  (:domain parking)
  (:objects
     car_00  car_01  car_02  car_03  car_04  car_05  car_06  car_07  car_08  car_09  car_10 - car
     curb_0 curb_1 curb_2 curb_3 curb_4 curb_5 curb_6 - curb
  )
  (:init
    (at-curb car_08)
    (at-curb-num car_08 curb_0)
    (behind-car car_00 car_08)
    (car-clear car_00)
    (at-curb car_01)
    (at-curb-num car_01 curb_1)
    (behind-car car_05 car_01)
    (car-clear car_05)
    (at-curb car_04)
    (at-curb-num car_04 curb_2)
    (behind-car car_03 car_04)
    (car-clear car_03)
    (at-curb car_09)
    (at-curb-num car_09 curb_3)
    (behind-car car_06 car_09)
    (car-clear car_06)
    (at-curb car_07)
    (at-curb-num car_07 curb_4)
    (behind-car car_10 car_07)
    (car-clear car_10)
    (at-curb car_02)
    (at-curb-num car_02 curb_5)
    (car-clear car_02)
    (curb-clear curb_6)
  )
  (:goal
    (and
      (at-curb-num car_00 curb_0)
      (behind-car car_07 car_00)
      (at-curb-num car_01 curb_1)
      (behind-car car_08 car_01)
      (at-curb-num car_02 curb_2)
      (behind-car car_09 car_02)
      (at-curb-num car_03 curb_3)
      (behind-car car_10 car_03)
      (at-curb-num car_04 curb_4)
      (at-curb-num car_05 curb_5)
      (at-curb-num car_06 curb_6)
    )
  )
(:metric minimize (total-time))
)
; =========== INIT =========== 
;  curb_0: car_08 car_00 
;  curb_1: car_01 car_05 
;  curb_2: car_04 car_03 
;  curb_3: car_09 car_06 
;  curb_4: car_07 car_10 
;  curb_5: car_02 
;  curb_6: 
; ========== /INIT =========== 

; =========== GOAL =========== 
;  curb_0: car_00 car_07 
;  curb_1: car_01 car_08 
;  curb_2: car_02 car_09 
;  curb_3: car_03 car_10 
;  curb_4: car_04 
;  curb_5: car_05 
;  curb_6: car_06 
; =========== /GOAL =========== 
